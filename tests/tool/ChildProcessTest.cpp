// Where a child's standard error goes: with its output (the tool's runs), nowhere (ping), or to
// a pipe of its own (the disk helpers, whose error text is read apart from their answer).
#include "support/CaseName.h"
#include "tool/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

struct ErrorsCase {
    const char* name;
    ChildProcess::Errors errors;
    QByteArray output;
    QByteArray errorOutput;
};

const ErrorsCase ErrorsCases[] = {
    {"Merged", ChildProcess::Errors::Merged, "answer\nproblem\n", ""},
    {"Discarded", ChildProcess::Errors::Discarded, "answer\n", ""},
    {"Separate", ChildProcess::Errors::Separate, "answer\n", "problem\n"},
};

class ChildProcessErrorsTest : public testing::TestWithParam<ErrorsCase> {};

TEST_P(ChildProcessErrorsTest, GoWhereTheStartSaid) {
    const ErrorsCase& c = GetParam();
    ChildProcess child;
    ASSERT_TRUE(child.Start({QStringLiteral(PS2DECK_CHILD_PATH), QStringLiteral("out"),
                             QStringLiteral("answer\\n"), QStringLiteral("err"),
                             QStringLiteral("problem\\n")},
                            QString(), ChildProcess::Input::Null, c.errors));
    ASSERT_TRUE(child.WaitForFinished(10000));
    EXPECT_EQ(child.ReadWaiting(1024), c.output);
    EXPECT_EQ(child.ReadWaitingErrors(1024), c.errorOutput);
    EXPECT_EQ(child.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ChildProcessErrorsTest, testing::ValuesIn(ErrorsCases),
                         CaseName());

} // namespace
