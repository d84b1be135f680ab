// The out-of-sight runs (the generation probe, a copy's fresh listing) read the tool's bytes by
// the session's rule, so a title they find is the listed title, byte for byte.
#include "tool/ByteText.h"
#include "tool/QuietToolRun.h"

#include <gtest/gtest.h>

namespace {

TEST(QuietToolRunTest, BytesThatAreNotUtf8ComeBackUnchanged) {
    QuietToolRun run;
    // "Jos\xE9 Fiesta" in an 8-bit code page, then a UTF-8 title, split over two writes.
    const ToolResult result = run.Run(QStringLiteral(PS2DECK_CHILD_PATH),
                                      {QStringLiteral("out"), QStringLiteral("Jos\\xe9 Fiesta\\n\\xc3"),
                                       QStringLiteral("out"), QStringLiteral("\\xa9t\\xe9\\n")},
                                      QString(), 10000);
    ASSERT_EQ(result.end, ToolResult::End::Exited);
    EXPECT_EQ(bytetext::Encode(result.output), QByteArray("Jos\xe9 Fiesta\n\xc3\xa9t\xe9\n"));
    EXPECT_TRUE(result.output.startsWith(QStringLiteral("Jos")));
    EXPECT_TRUE(result.output.contains(QString::fromUtf8("\xc3\xa9t")));
}

} // namespace
