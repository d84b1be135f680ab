// The TOC the stand-in prints must be read back exactly by the program's column rules, in both
// tool generations and both line ends.
#include "SimHarness.h"
#include "support/CaseName.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace simtest {
namespace {

// One case of the suite. toc and eol are copied as they stand into the state file's "set" line,
// and the test compares them with "dma" and "crlf" to know what to expect.
struct Layout {
    const char* name;
    const char* toc;
    const char* eol;
};

struct TocGame {
    std::string type;
    std::string sizeKb;
    std::string flags;
    std::string dma;
    std::string startup;
    std::string title;
};

// 1-based position, cut at the end of the line, a start beyond it gives "".
std::string field(const std::string& line, std::size_t position,
                  std::size_t width = std::string::npos) {
    // The test on the start comes first because substr throws for a start past the end. Position 1
    // of an empty line already counts as beyond it.
    return position - 1 >= line.size() ? std::string() : line.substr(position - 1, width);
}

// Takes off spaces alone and leaves inner ones, so the double spaces in "Ratchet  &  Clank"
// survive. A stray CR or tab stays in the field and fails the comparison.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Lines split at LF, dropping one CR before it.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // start stands just after the last LF found. For "a\nb" it ends at 2 while the size is 3,
    // which the check after the loop reports.
    for (auto lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        std::string line = text.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out.push_back(line);
        start = lf + 1;
    }
    EXPECT_EQ(start, text.size()) << "the last line has no line end";
    return out;
}

// Type is in columns 1-3, size in 5-11, flags in 15-29. With the dma column, dma is in 31-33,
// startup in 35-46 and the title runs from 48. Without it startup and title both move 4 columns
// left, to 31 and 44, and dma stays "".
TocGame readGame(const std::string& line, bool dma) {
    TocGame game{
        trim(field(line, 1, 3)), trim(field(line, 5, 7)), trim(field(line, 15, 15)), "", "", ""};
    if (dma) {
        game.dma = trim(field(line, 31, 3));
        game.startup = trim(field(line, 35, 12));
        game.title = trim(field(line, 48));
    } else {
        game.startup = trim(field(line, 31, 12));
        game.title = trim(field(line, 44));
    }
    return game;
}

// The number in the text up to the first "MB" from the given start.
long long megabytesAt(const std::string& line, std::size_t start) {
    // The start must point at the number: stoll throws when it finds no digits there.
    return std::stoll(line.substr(start, line.find("MB", start) - start));
}

class SimTocColumns : public testing::TestWithParam<Layout> {};

TEST_P(SimTocColumns, ColumnRulesReadEveryFieldBack) {
    const Layout& layout = GetParam();
    const bool dma = std::string(layout.toc) == "dma";
    SimWorld world;
    // The second game fills its columns to the last character: 7 digits of size and 15 characters
    // of flags. The third goes to the other end, with no flags, 1 KB and a one-letter title.
    world.writeState(QByteArray("set toc=") + layout.toc + " eol=" + layout.eol + "\n" +
                     R"(console 127.0.0.1 size_mb=476928
game 127.0.0.1 "Final Fantasy X" startup=SLUS_203.12 size_kb=4194304 type=DVD flags=+1+2 dma=*u4
game 127.0.0.1 "Ratchet  &  Clank: Going Commando - \"Special\" Edition" startup=SCES_516.07 size_kb=9999999 type=DVD flags=+1+2+3+4+5+6+7+8 dma=*m2
game 127.0.0.1 A startup=SLPM_000.01 size_kb=1 type=CD dma=*u0
)");
    // Flags come back without their leading plus, and a game given none reads "0".
    const std::vector<TocGame> expected = {
        {"DVD", "4194304", "1+2", "*u4", "SLUS_203.12", "Final Fantasy X"},
        {"DVD", "9999999", "1+2+3+4+5+6+7+8", "*m2", "SCES_516.07",
         "Ratchet  &  Clank: Going Commando - \"Special\" Edition"},
        {"CD", "1", "0", "*u0", "SLPM_000.01", "A"},
    };

    const SimResult result = world.run({"hdl_toc", "127.0.0.1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string eol = std::string(layout.eol) == "crlf" ? "\r\n" : "\n";
    // lines() drops the CR, so the line end is compared here on the raw output.
    EXPECT_EQ(result.out.substr(result.out.size() - eol.size()), eol);

    const std::vector<std::string> toc = lines(result.out);
    // One header line before the games and one space line after them, hence i + 1 below.
    ASSERT_EQ(toc.size(), expected.size() + 2);
    EXPECT_EQ(toc.front().find("dma") != std::string::npos, dma) << toc.front();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& line = toc[i + 1];
        const TocGame game = readGame(line, dma);
        EXPECT_EQ(game.type, expected[i].type) << line;
        EXPECT_EQ(game.sizeKb, expected[i].sizeKb) << line;
        EXPECT_EQ(field(line, 12, 2), "KB") << line;
        EXPECT_EQ(game.flags, expected[i].flags) << line;
        EXPECT_EQ(game.dma, dma ? expected[i].dma : "") << line;
        EXPECT_EQ(game.startup, expected[i].startup) << line;
        EXPECT_EQ(game.title, expected[i].title) << line;
        EXPECT_TRUE(line.find("DVD ") != std::string::npos ||
                    line.find("CD ") != std::string::npos);
    }

    // Sizes count in whole MB: 4096 + 9766 + 1.
    const std::string& space = toc.back();
    // Each size is rounded up by itself: 9999999 / 1024 is 9765.6 and counts as 9766, and 1 KB
    // counts as 1 MB. The start 6 skips "total ".
    EXPECT_EQ(megabytesAt(space, 6), 476928);
    EXPECT_EQ(megabytesAt(space, space.find("used ") + 5), 13863);
    EXPECT_EQ(megabytesAt(space, space.find("available ") + 10), 476928 - 13863);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SimTocColumns,
    testing::Values(Layout{"dma_lf", "dma", "lf"}, Layout{"dma_crlf", "dma", "crlf"},
                    Layout{"old_lf", "old", "lf"}, Layout{"old_crlf", "old", "crlf"}),
    CaseName());

} // namespace
} // namespace simtest
