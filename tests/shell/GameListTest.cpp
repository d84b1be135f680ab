// The game list through clicks: sorting by a column header, the search box and the game count,
// on a listing of 3,000 games read from the stand-in tool.
#include "panels/PanelFixture.h"
#include "shell/GameListModel.h"
#include "support/CaseName.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

using namespace panels_test;
using test_support::ColumnTexts;
using test_support::RowCount;

namespace {

constexpr int kGames = 3000;

// Game n is "Game n" (n from 1), listed in a shuffled order, (n mod 10) million KB and n KB
// large, every tenth with a startup that names it.
QByteArray BigWorld() {
    QByteArray world = "console 127.0.0.1 size_mb=99999999\n";
    for (int i = 0; i < kGames; ++i) {
        const int n = (i * 7919) % kGames + 1;
        // rightJustified pads to at least three digits and leaves longer numbers whole: n = 10
        // gives SLUS_010.99, n = 1010 gives SLUS_1010.99. The other games share one startup, so a
        // search for an SLUS number can match no more than the tens.
        const QByteArray startup =
            n % 10 == 0 ? "SLUS_" + QByteArray::number(n).rightJustified(3, '0') + ".99"
                        : QByteArray("SCES_500.00");
        // The last digit of n decides the size in millions of KB, n itself breaks the tie: game
        // 2999 has 9002999 KB, game 10 has 10 KB. Sizes therefore run in a quite different order
        // from titles.
        world += "game 127.0.0.1 \"Game " + QByteArray::number(n) + "\" startup=" + startup +
                 " size_kb=" + QByteArray::number((n % 10) * 1000000 + n) + " type=DVD\n";
    }
    return world;
}

class GameListTest : public PanelFixture {
protected:
    // Without an argument the full 3,000-game world is built anew for each call; tests that need
    // exact small counts pass their own text.
    frmMain* StartListing(const QByteArray& world = BigWorld()) {
        frmMain* w = Start(world);
        Refresh(w);
        Click(w, "optBrowse");
        return w;
    }
    // Clicks the middle of the section, away from its edges, where a press would start a resize
    // instead of a sort. The position is taken in viewport coordinates because the header receives
    // its mouse events through the viewport. The assertion leaves just this helper when it fails,
    // so the calling test goes on.
    static void ClickHeader(frmMain* w, int column) {
        QHeaderView* header = w->lstHD()->header();
        ASSERT_TRUE(header->isVisible());
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Replaces the earlier search instead of adding to it: the old text is selected and deleted
    // first. With an empty text no key follows the Backspace, so the call simply clears the box.
    static void Search(frmMain* w, const QString& text) {
        w->txtSearch()->selectAll();
        QTest::keyClick(w->txtSearch(), Qt::Key_Backspace);
        QTest::keyClicks(w->txtSearch(), text);
    }
    // Works on a copy because remove() edits in place. "8.59GB" becomes 8.59; text that is no
    // number would count as 0.
    static double Gigabytes(const QString& sizeText) {
        return QString(sizeText).remove(QStringLiteral("GB")).toDouble();
    }
};

TEST_F(GameListTest, ListsInTheToolsOrderUntilAColumnIsClicked) {
    frmMain* w = StartListing();
    ASSERT_EQ(RowCount(w->lstHD()), kGames);
    EXPECT_EQ(ColumnTexts(w->lstHD()).mid(0, 3),
              (QStringList{QStringLiteral("Game 1"), QStringLiteral("Game 1920"),
                           QStringLiteral("Game 839")}));
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("3000 games"));
    EXPECT_EQ(w->txtSearch()->placeholderText(), QStringLiteral("Search games"));
}

// Plain text order would put "Game 10" right after "Game 1". The first eleven titles show that the
// digits are compared as a number, and the second click on the same header turns the order round.
TEST_F(GameListTest, TitleHeaderSortsInNaturalOrderAndAgainReverses) {
    frmMain* w = StartListing();
    ClickHeader(w, GameListModel::Title);
    QStringList titles = ColumnTexts(w->lstHD());
    ASSERT_EQ(titles.size(), kGames);
    EXPECT_EQ(titles.mid(0, 11),
              (QStringList{"Game 1", "Game 2", "Game 3", "Game 4", "Game 5", "Game 6", "Game 7",
                           "Game 8", "Game 9", "Game 10", "Game 11"}));
    EXPECT_EQ(titles.last(), QStringLiteral("Game 3000"));

    ClickHeader(w, GameListModel::Title);
    titles = ColumnTexts(w->lstHD());
    EXPECT_EQ(titles.first(), QStringLiteral("Game 3000"));
    EXPECT_EQ(titles.last(), QStringLiteral("Game 1"));
}

TEST_F(GameListTest, SizeHeaderSortsBySizeNotByText) {
    frmMain* w = StartListing();
    ClickHeader(w, GameListModel::Size);
    const QStringList sizes = ColumnTexts(w->lstHD(), GameListModel::Size);
    ASSERT_EQ(sizes.size(), kGames);
    // The largest game is 2999 with 9002999 KB; divided by 1024 * 1024 that is 8.586, shown as
    // 8.59GB.
    EXPECT_EQ(sizes.last(), QStringLiteral("8.59GB"));
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end(), [](const QString& a, const QString& b) {
        return Gigabytes(a) < Gigabytes(b);
    }));
    // Sizes that read the same are still ordered by what the tool listed.
    EXPECT_EQ(ColumnTexts(w->lstHD()).mid(0, 3),
              (QStringList{QStringLiteral("Game 10"), QStringLiteral("Game 20"),
                           QStringLiteral("Game 30")}));
}

// The searches run one after another in the same window, so each must start again from the full
// list and not narrow the result before it. "gAmE 299" finds 299 itself and 2990 to 2999, which
// makes 11.
TEST_F(GameListTest, SearchMatchesTitleOrStartupIgnoringCaseAndCounts) {
    frmMain* w = StartListing();
    Search(w, QStringLiteral("gAmE 299"));
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("11 of 3000 games"));
    QStringList titles = ColumnTexts(w->lstHD());
    // The rows still stand in the shuffled listing order here, so they are sorted as text to
    // compare them with a fixed list.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Game 299", "Game 2990", "Game 2991", "Game 2992", "Game 2993",
                                   "Game 2994", "Game 2995", "Game 2996", "Game 2997", "Game 2998",
                                   "Game 2999"}));

    // Game 10 alone has SLUS_010; games 1010 and 2010 have SLUS_1010 and SLUS_2010.
    Search(w, QStringLiteral("slus_010"));
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("1 of 3000 games"));
    EXPECT_EQ(ColumnTexts(w->lstHD()), QStringList{QStringLiteral("Game 10")});

    Search(w, QStringLiteral("no such game"));
    EXPECT_EQ(RowCount(w->lstHD()), 0);
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("0 of 3000 games"));

    // An empty search brings back the short form of the count, without "of".
    Search(w, QString());
    EXPECT_EQ(RowCount(w->lstHD()), kGames);
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("3000 games"));
}

TEST_F(GameListTest, SearchBoxClearButtonShowsEveryGameAgain) {
    frmMain* w =
        StartListing("console 127.0.0.1 size_mb=99999\n"
                     "game 127.0.0.1 \"Ico\" startup=SCES_500.00 size_kb=1000 type=DVD\n"
                     "game 127.0.0.1 \"Okami\" startup=SLUS_215.15 size_kb=2000 type=DVD\n");
    Search(w, QStringLiteral("ico"));
    ASSERT_EQ(w->lblGameCount()->text(), QStringLiteral("1 of 2 games"));
    QToolButton* clear = nullptr;
    // QLineEdit offers no accessor for its clear button, so it is looked up among the child tool
    // buttons. It is visible just while the box holds text, which is why the search comes first
    // and hidden buttons are passed over.
    for (QToolButton* button : w->txtSearch()->findChildren<QToolButton*>()) {
        if (button->isVisible()) {
            clear = button;
        }
    }
    ASSERT_NE(clear, nullptr) << "the search box shows no clear button";
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(w->txtSearch()->text().isEmpty());
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("2 games"));
    EXPECT_EQ(RowCount(w->lstHD()), 2);
}

TEST_F(GameListTest, SortedAndSearchedTogetherAndKeptOverARefresh) {
    frmMain* w = StartListing();
    ClickHeader(w, GameListModel::Title);
    Search(w, QStringLiteral("Game 10"));
    const QStringList expected{"Game 10",   "Game 100",  "Game 101",  "Game 102",  "Game 103",
                               "Game 104",  "Game 105",  "Game 106",  "Game 107",  "Game 108",
                               "Game 109",  "Game 1000", "Game 1001", "Game 1002", "Game 1003",
                               "Game 1004", "Game 1005", "Game 1006", "Game 1007", "Game 1008",
                               "Game 1009", "Game 1010"};
    QStringList got = ColumnTexts(w->lstHD());
    ASSERT_GE(got.size(), 12);
    EXPECT_EQ(got.mid(0, 11), expected.mid(0, 11));
    // Titles containing "Game 10" are Game 10, 100 to 109 and 1000 to 1099: 1 + 10 + 100 = 111.
    // The order is compared for the first eleven.
    EXPECT_EQ(got.size(), 111);

    // A fresh listing is shown through the same search and order.
    Click(w, "cmdAttach");
    got = ColumnTexts(w->lstHD());
    EXPECT_EQ(got.size(), 111);
    EXPECT_EQ(got.mid(0, 11), expected.mid(0, 11));
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("111 of 3000 games"));
}

// The noun follows the total, not the number of matches: "1 of 1 game" here, but "1 of 3000 games"
// for a single hit in the big listing.
TEST_F(GameListTest, CountSaysGameForOne) {
    frmMain* w = StartListing("console 127.0.0.1 size_mb=512\n"
                              "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=1024 type=CD\n");
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("1 game"));
    Search(w, QStringLiteral("ico"));
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("1 of 1 game"));
}

// One row of the table: the key of before must sort ahead of the key of after. The name becomes
// part of the test's name, so it must be unique and made of letters, digits and underscores.
struct NaturalCase {
    std::string name;
    QString before;
    QString after;
};

class NaturalOrderTest : public testing::TestWithParam<NaturalCase> {};

// Compares both ways round, because a sort needs a strict order: if a key were less than another
// and the reverse held too, sorting by it would be undefined.
TEST_P(NaturalOrderTest, ComesFirst) {
    EXPECT_LT(GameListModel::NaturalKey(GetParam().before),
              GameListModel::NaturalKey(GetParam().after));
    EXPECT_FALSE(GameListModel::NaturalKey(GetParam().after) <
                 GameListModel::NaturalKey(GetParam().before));
}

// Several pairs would come out reversed by character codes: '9' is above '1' in Game 9 and Game
// 10, 'a' is above 'B', and '2' is above '1' in SLUS_203 and SLUS_1000, where the numbers say 203
// before 1000.
INSTANTIATE_TEST_SUITE_P(Table, NaturalOrderTest,
                         testing::Values(NaturalCase{"NumbersByValue", "Game 9", "Game 10"},
                                         NaturalCase{"CaseIgnored", "apple", "Banana"},
                                         NaturalCase{"LeadingZerosIgnored", "Disc 02", "Disc 3"},
                                         NaturalCase{"ShorterPrefixFirst", "Tekken", "Tekken 4"},
                                         NaturalCase{"NumberInTheMiddle", "SLUS_203.12",
                                                     "SLUS_1000.01"},
                                         NaturalCase{"DigitsBeforeLetters", "Area 51", "Area X"}),
                         CaseName());

} // namespace
