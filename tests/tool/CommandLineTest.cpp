/*
 * Checks that splitting a command line into words and quoting a word for such a line undo each
 * other. Two tables fix the exact rules for blanks, quotes and backslashes, each in one direction
 * only. The round-trip tests then quote texts, split the result and expect the same texts back:
 * first every short text over a few awkward characters, then random texts and whole lines, and
 * last a line that starts with a program path.
 */
#include "tool/CommandLine.h"
#include "tool/QuoteIfSpaced.h"
#include "support/CaseName.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct SplitCase {
    const char* name;
    const char* line;
    std::vector<const char*> words;
};

// An empty initializer gives no words, while "" gives one empty word, and the table relies on that
// difference. Decoding as UTF-8 matches how the test decodes the line, so the non-ASCII row
// compares like with like.
QStringList toList(const std::vector<const char*>& words) {
    QStringList list;
    for (const char* w : words) {
        list.append(QString::fromUtf8(w));
    }
    return list;
}

class SplitCommandLineTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTable, GivesTheWords) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.line)), toList(c.words)) << c.line;
}

// Backslashes count only in a run that ends at a quote: each pair gives one backslash, and an odd
// one left over makes the quote literal. So three and a quote give \" as text, while four and a
// quote give two backslashes and the quote still opens or closes. Quotes group without ending a
// word, so "a""b" is the single word ab.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitCommandLineTable,
    testing::Values(
        SplitCase{"empty", "", {}}, SplitCase{"only_blanks_and_tabs", "  \t  ", {}},
        SplitCase{"plain_words", "hdl_toc 192.168.0.10", {"hdl_toc", "192.168.0.10"}},
        SplitCase{"runs_of_blanks_and_tabs", "  a \t\t b  ", {"a", "b"}},
        SplitCase{"quoted_blank", "delete hdd1: \"My Game\"", {"delete", "hdd1:", "My Game"}},
        SplitCase{"quotes_inside_word", "ab\"c d\"ef", {"abc def"}},
        SplitCase{
            "empty_quoted_argument", "inject_cd a b \"\" +1", {"inject_cd", "a", "b", "", "+1"}},
        SplitCase{"empty_quoted_at_end", "x \"\"", {"x", ""}},
        SplitCase{"unclosed_quote_runs_to_end", "a \"b c", {"a", "b c"}},
        SplitCase{"tab_inside_quotes", "\"a\tb\"", {"a\tb"}},
        SplitCase{"backslashes_not_before_quote", "C:\\dir\\file.iso", {"C:\\dir\\file.iso"}},
        SplitCase{"trailing_backslash_bare", "dir\\ next", {"dir\\", "next"}},
        SplitCase{"one_backslash_quote_is_literal", "a\\\"b", {"a\"b"}},
        SplitCase{"two_backslashes_quote_toggles", "a\\\\\"b c\"", {"a\\b c"}},
        SplitCase{"three_backslashes_quote", "a\\\\\\\"b", {"a\\\"b"}},
        SplitCase{"four_backslashes_quote_toggles", "\"a\\\\\\\\\" b", {"a\\\\", "b"}},
        SplitCase{"quoted_trailing_backslash", "\"C:\\my dir\\\\\" x", {"C:\\my dir\\", "x"}},
        SplitCase{"escaped_quote_inside_quotes", "\"say \\\"hi\\\"\"", {"say \"hi\""}},
        SplitCase{"adjacent_quotes_toggle_twice", "\"a\"\"b\"", {"ab"}},
        SplitCase{"newline_is_not_a_separator", "a\nb c", {"a\nb", "c"}},
        SplitCase{"non_ascii", "\"Größe 日本\" ü", {"Größe 日本", "ü"}},
        SplitCase{"program_path_with_blank",
                  "\"/opt/my tools/hdl_dump\" query",
                  {"/opt/my tools/hdl_dump", "query"}}),
    CaseName());

struct QuoteCase {
    const char* name;
    const char* text;
    const char* quoted;
};

class QuoteIfSpacedTable : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteIfSpacedTable, QuotesOnlyWhenNeeded) {
    const QuoteCase& c = GetParam();
    EXPECT_EQ(QuoteIfSpaced(QString::fromUtf8(c.text)), QString::fromUtf8(c.quoted));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuoteIfSpacedTable,
    testing::Values(QuoteCase{"empty_stays_empty", "", ""},
                    QuoteCase{"plain_name", "SLES_123.45", "SLES_123.45"},
                    QuoteCase{"backslashes_without_blank", "C:\\x\\", "C:\\x\\"},
                    QuoteCase{"blank", "My Game", "\"My Game\""},
                    QuoteCase{"tab", "a\tb", "\"a\tb\""},
                    QuoteCase{"surrounding_blanks_kept", " 10.0.0.2:A ", "\" 10.0.0.2:A \""},
                    QuoteCase{"quote_alone", "a\"b", "\"a\\\"b\""},
                    QuoteCase{"backslash_before_quote", "a\\\"b", "\"a\\\\\\\"b\""},
                    QuoteCase{"trailing_backslash", "my dir\\", "\"my dir\\\\\""},
                    QuoteCase{"inner_backslash_untouched", "a\\b c", "\"a\\b c\""}),
    CaseName());

TEST(QuoteAlways, QuotesEvenPlainAndEmptyText) {
    EXPECT_EQ(QuoteAlways(QStringLiteral("cd0:")), QStringLiteral("\"cd0:\""));
    EXPECT_EQ(QuoteAlways(QString()), QStringLiteral("\"\""));
    // The quotes are what keep an empty argument in the line: unquoted it would split into no word
    // at all.
    EXPECT_EQ(SplitCommandLine(QuoteAlways(QString())), QStringList{QString()});
    EXPECT_EQ(QuoteAlways(QStringLiteral("a\\")), QStringLiteral("\"a\\\\\""));
}

// Every text over a small alphabet of the troublesome characters, up to five long.
TEST(QuoteIfSpacedRoundTrip, EveryShortTextOfTroublesomeCharacters) {
    const QString alphabet = QStringLiteral(" \t\"\\a");
    std::vector<QString> texts{QString()};
    std::vector<QString> level{QString()};
    // Each round extends every text of the previous length by each of the five characters, so
    // texts ends up with 1 + 5 + 25 + 125 + 625 + 3125 = 3906 entries, the empty one included.
    for (int len = 1; len <= 5; ++len) {
        std::vector<QString> next;
        for (const QString& prefix : level) {
            for (const QChar c : alphabet) {
                next.push_back(prefix + c);
            }
        }
        texts.insert(texts.end(), next.begin(), next.end());
        level = std::move(next);
    }
    int failures = 0;
    for (const QString& text : texts) {
        // QuoteIfSpaced leaves an empty text bare, which splits into no words, so it cannot make
        // the round trip.
        if (text.isEmpty()) {
            continue;
        }
        const QStringList split = SplitCommandLine(QuoteIfSpaced(text));
        // The counter goes up only on a mismatch, and only the first five are printed; the check
        // after the loop gives the total.
        if (split != QStringList{text} && ++failures <= 5) {
            ADD_FAILURE() << "text [" << text.toStdString() << "] quoted ["
                          << QuoteIfSpaced(text).toStdString() << "] split into "
                          << split.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(SplitCommandLine(QuoteAlways(text)), QStringList{text});
    }
    EXPECT_EQ(failures, 0);
}

// Needs maxLength of at least 1, and never returns an empty text. Length is counted in UTF-16
// units, and drawing either half of the emoji appends both, so a text can end one unit over: a
// length of 1 may give 2.
QString randomText(std::mt19937& rng, int maxLength) {
    static const QString alphabet =
        QStringLiteral(" \t\"\\\\\\abcZ09:./-_+\nü日本") + QString::fromUcs4(U"\U0001F3AE");
    std::uniform_int_distribution<int> lengthDist(1, maxLength);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    QString text;
    const int length = lengthDist(rng);
    while (text.size() < length) {
        const QChar c = alphabet.at(pick(rng));
        if (c.isHighSurrogate() || c.isLowSurrogate()) {
            text += QString::fromUcs4(U"\U0001F3AE"); // keep surrogate pairs whole
        } else {
            text += c;
        }
    }
    return text;
}

TEST(QuoteIfSpacedRoundTrip, ArbitraryTextsAndLinesOfSeveralWords) {
    // The fixed seed makes a failure repeat on the next run with the same library. Adding or
    // reordering draws changes all the texts that follow.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 3000; ++i) {
        const QString text = randomText(rng, 40);
        ASSERT_EQ(SplitCommandLine(QuoteIfSpaced(text)), QStringList{text})
            << "quoted: " << QuoteIfSpaced(text).toStdString();
    }
    // The way command lines are built: quoted words joined by single blanks.
    std::uniform_int_distribution<int> wordCount(1, 5);
    for (int i = 0; i < 1000; ++i) {
        QStringList words;
        const int n = wordCount(rng);
        for (int w = 0; w < n; ++w) {
            // These words are never empty, so QuoteIfSpaced cannot make one vanish from the joined
            // line and upset the count.
            words.append(randomText(rng, 12));
        }
        QStringList quoted;
        for (const QString& w : words) {
            quoted.append(QuoteIfSpaced(w));
        }
        const QString line = quoted.join(QLatin1Char(' '));
        ASSERT_EQ(SplitCommandLine(line), words) << "line: " << line.toStdString();
    }
}

TEST(QuoteIfSpacedRoundTrip, ProgramPathWithBlanksIsArgvZero) {
    // The backslash here stands before an x, not a quote, so it must come through single although
    // the blank puts the whole path in quotes.
    const QString tool = QStringLiteral("/home/me/PS2 Deck/tools\\x/hdl_dump");
    const QStringList argv =
        SplitCommandLine(QuoteIfSpaced(tool) + QStringLiteral(" delete hdd1: ") +
                         QuoteIfSpaced(QStringLiteral("Game \"Two\"")));
    EXPECT_EQ(argv, (QStringList{tool, QStringLiteral("delete"), QStringLiteral("hdd1:"),
                                 QStringLiteral("Game \"Two\"")}));
}

} // namespace
