// hdl_dump.conf and the disc database are read line by line as the tool reads them; the settings
// window and the install's default DMA both go through this one reader.
#include "support/CaseName.h"
#include "tool/ToolConf.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* label;
    QByteArray line;
    bool isKey;
    QByteArray key;
    QByteArray value; // with escapes resolved
};

const LineCase LineCases[] = {
    {"QuotedBoth", "\"k\" = \"v\"", true, "k", "v"},
    {"UnquotedTrimmed", "  k \t=  some value \t", true, "k", "some value"},
    {"QuotedKeyNoBlanks", "\"k\"=v", true, "k", "v"},
    {"EscapesInValue", "\"k\" = \"a\\\\b\\\"c\\td\"", true, "k", "a\\b\"c\td"},
    {"UnknownEscapeKept", "\"k\" = \"a\\qb\"", true, "k", "a\\qb"},
    {"EscapedQuoteInKey", "\"k\\\"x\" = v", true, "k\"x", "v"},
    {"ValueEndsAtItsQuote", "\"k\" = \"v\" trailing", true, "k", "v"},
    {"UnclosedValueRunsToTheEnd", "\"k\" = \"v w", true, "k", "v w"},
    {"EmptyValue", "k=", true, "k", ""},
    {"NoEquals", "\"k\" \"v\"", false, "", ""},
    {"WordBetweenKeyAndEquals", "\"k\" x = v", false, "", ""},
    {"UnclosedKey", "\"k = v", false, "", ""},
    {"Empty", "", false, "", ""},
};

class ToolConfLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ToolConfLineTest, TakesTheKeyAndValueTheToolTakes) {
    const LineCase& c = GetParam();
    const ToolConfLine parsed = ReadToolConfLine(c.line);
    ASSERT_EQ(parsed.isKey, c.isKey);
    if (!c.isKey) {
        return;
    }
    EXPECT_EQ(parsed.key, c.key);
    const QByteArray value =
        parsed.valueQuoted ? UnescapeToolConfText(parsed.value) : parsed.value.toByteArray();
    EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Lines, ToolConfLineTest, testing::ValuesIn(LineCases), CaseName());

TEST(ToolConfValue, LastLineOfTheKeyWinsAndOtherKeysAreLeftAlone) {
    const QByteArray file = "\"k\" = \"1\"\r\n"
                            "\"K\" = \"case matters\"\n"
                            "# k = comment lines hold no k\n"
                            "k = 2\n"
                            "\"other\" = \"3\"";
    EXPECT_EQ(ToolConfValue(file, "k"), QByteArray("2"));
    EXPECT_EQ(ToolConfValue(file, "other"), QByteArray("3"));
    EXPECT_EQ(ToolConfValue(file, "missing"), std::nullopt);
}

TEST(ToolConfValue, ALoneCrDoesNotEndALine) {
    // The tool reads lines up to LF: what follows a lone CR belongs to the line before it.
    EXPECT_EQ(ToolConfValue("\"a\" = \"1\"\r\"k\" = \"2\"\n", "k"), std::nullopt);
    EXPECT_EQ(ToolConfValue("k = 2\r\n", "k"), QByteArray("2"));
}

} // namespace
