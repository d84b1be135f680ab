// config.cfg and hdl_dump.conf may come from any editor: every line end reads alike, and no line
// is lost or made up at the ends of the file.
#include "support/CaseName.h"
#include "tool/FileLines.h"

#include <gtest/gtest.h>

namespace {

struct FileLinesCase {
    const char* label;
    QByteArray text;
    QList<QByteArray> lines;
};

const FileLinesCase FileLinesCases[] = {
    {"Empty", "", {}},
    {"NoEnd", "a", {"a"}},
    {"Lf", "a\nb\n", {"a", "b"}},
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"LoneCr", "a\rb\r", {"a", "b"}},
    {"MixedEnds", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
    {"CrThenLfIsOneEnd", "a\r\n\nb", {"a", "", "b"}},
    {"LfThenCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
    {"BlankLinesKept", "\n\na\n", {"", "", "a"}},
    {"CrAtTheVeryEnd", "a\r", {"a"}},
};

class FileLinesTest : public testing::TestWithParam<FileLinesCase> {};

TEST_P(FileLinesTest, SplitsAtEveryKindOfLineEnd) {
    QList<QByteArray> lines;
    for (const QByteArrayView line : SplitFileLines(GetParam().text)) {
        lines.append(line.toByteArray());
    }
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Ends, FileLinesTest, testing::ValuesIn(FileLinesCases), CaseName());

} // namespace
