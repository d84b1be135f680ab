// The drive query and TOC branches writing into real widgets of the main window.
#include "interpret/apply/Interpreter.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/ListViews.h"
#include "tool/modMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

class ApplyListingsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        w = BuildMain();
    }
    void Query(const QString& text) {
        modMain().AwaitingHddQuery = true;
        w->Interpret->CommandEnded(text);
    }
    void Toc(const QString& text) {
        modMain().AwaitingToc = true;
        w->Interpret->CommandEnded(text);
    }
    frmMain* w = nullptr;
};

QString disks(int count) {
    QString text = QStringLiteral("Hard drives:\n");
    for (int i = 1; i <= count; ++i) {
        text += QStringLiteral("\thdd%1: 768 MB, formatted Playstation 2 HDD\n").arg(i);
    }
    return text + QStringLiteral("\nOptical drives:\n\tcd0: 4482 MB\n");
}

const QString kToc =
    QStringLiteral("type     size flags           dma startup      name\n"
                   "DVD 2097152KB             1+2 *u4 SLUS_203.12  Final Fantasy X\n"
                   "CD   614400KB               0 *u4 SCUS_971.13    Ico  \n"
                   "total 512MB, used 256MB, available 256MB\n");

TEST_F(ApplyListingsTest, SixDisksFillTheListAndTheFirstFiveMenuEntries) {
    Query(disks(6));
    EXPECT_FALSE(modMain().AwaitingHddQuery);
    ASSERT_EQ(w->cmbHD->count(), 6);
    EXPECT_EQ(w->cmbHD->itemText(0), QStringLiteral("hdd1:  [.8 GB]"));
    EXPECT_EQ(w->cmbHD->currentIndex(), 0);
    for (int i = 0; i < frmMain::kHddMenuCount; ++i) {
        QAction* entry = w->mnuHDD[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry->text(), QStringLiteral("hdd%1:  [.8 GB]").arg(i + 1));
        EXPECT_TRUE(entry->isVisible());
        EXPECT_TRUE(entry->isEnabled()) << "LAN mode excludes no disk";
    }
}

TEST_F(ApplyListingsTest, EmptyMenuEntriesAreHiddenAndLocalModeExcludesTheFirstDisk) {
    w->optLocal->blockSignals(true);
    w->optLocal->setChecked(true);
    w->optLocal->blockSignals(false);
    Query(disks(2));
    EXPECT_FALSE(w->mnuHDD[0]->isEnabled());
    EXPECT_TRUE(w->mnuHDD[1]->isEnabled());
    EXPECT_FALSE(w->mnuHDD[2]->isVisible());
    EXPECT_FALSE(w->mnuHDD[4]->isVisible());
}

TEST_F(ApplyListingsTest, OpticalListingAloneStillEmptiesTheMenuCaptions) {
    Query(disks(2));
    modMain().AwaitingOpticalQuery = true;
    w->Interpret->CommandEnded(disks(1));
    EXPECT_EQ(w->mnuHDD[0]->text(), QString());
    EXPECT_EQ(w->cmbOptical->count(), 1);
    EXPECT_EQ(w->cmbOptical->itemText(0), QStringLiteral("cd0:  [4.4 GB]"));
    EXPECT_EQ(w->cmbHD->count(), 2) << "the disk list is not the optical query's";
}

TEST_F(ApplyListingsTest, NoOpticalDriveWhileOpticalIsChosenGoesBackToIsoFile) {
    w->optOptical->blockSignals(true);
    w->optOptical->setChecked(true);
    w->optOptical->blockSignals(false);
    modMain().AwaitingOpticalQuery = true;
    w->Interpret->CommandEnded(QStringLiteral("Hard drives:\n\nOptical drives:\n"));
    EXPECT_FALSE(modMain().AwaitingOpticalQuery);
    EXPECT_TRUE(w->optISO->isChecked());
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral(
                                    "There were no game disks found in any of your optical "
                                    "drives.")});
}

TEST_F(ApplyListingsTest, TocFillsRowsBarLabelAndButtons) {
    Query(disks(1));
    Toc(kToc);
    EXPECT_FALSE(modMain().AwaitingToc);
    ASSERT_EQ(test_support::RowCount(w->lstHD), 2);
    EXPECT_EQ(test_support::RowTexts(w->lstHD, 1),
              (QStringList{QStringLiteral("Ico"), QStringLiteral("SCUS_971.13"),
                           QStringLiteral("0.59GB"), QStringLiteral("CD"), QStringLiteral("0")}));
    EXPECT_EQ(test_support::RowTexts(w->lstHD, 0).value(2), QStringLiteral("2.00GB"));
    EXPECT_EQ(w->prgDiskSpace->maximum(), 512);
    EXPECT_EQ(w->prgDiskSpace->value(), 256);
    EXPECT_EQ(w->lblDiskSpace->text(),
              QStringLiteral("0.50GB Total - 0.25GB Used - 0.25GB Available"));
    for (QPushButton* b :
         {w->cmdAddGame, w->cmdBackupPC, w->cmdBackupPS2, w->cmdDelete, w->cmdBackupHDD}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
}

TEST_F(ApplyListingsTest, TocWithoutGamesEmptiesTheListAndKeepsTheSpace) {
    Toc(kToc);
    Toc(QStringLiteral("type     size flags           dma startup      name\n"
                       "total 1024MB, used 0MB, available 1024MB\n"));
    EXPECT_EQ(test_support::RowCount(w->lstHD), 0);
    EXPECT_EQ(w->lblDiskSpace->text(),
              QStringLiteral("1.00GB Total - 0.00GB Used - 1.00GB Available"));
    EXPECT_TRUE(w->cmdDelete->isEnabled()) << "no button is disabled by a listing";
}

struct FailureCase {
    const char* name;
    const char* text;
    MsgIcon icon;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplyTocFailureTest : public ApplyListingsTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ApplyTocFailureTest, FailureKeepsWhatIsShown) {
    Toc(kToc);
    dialogs->messages.clear();
    Toc(QLatin1String(GetParam().text));
    EXPECT_FALSE(modMain().AwaitingToc);
    EXPECT_EQ(test_support::RowCount(w->lstHD), 2);
    EXPECT_EQ(w->prgDiskSpace->value(), 256);
    if (GetParam().message) {
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].icon, GetParam().icon);
        EXPECT_TRUE(dialogs->messages[0].text.startsWith(QLatin1String(GetParam().message)));
    } else {
        EXPECT_TRUE(dialogs->messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ApplyTocFailureTest,
    ::testing::Values(FailureCase{"WindowsConnection",
                                  "A connection attempt failed because ...\r\n", MsgIcon::Critical,
                                  "The PS2 console could not be found at the IP address"},
                      FailureCase{"LinuxTimeout", "127.0.0.1: Network communication timeout.\n",
                                  MsgIcon::Critical,
                                  "The PS2 console could not be found at the IP address"},
                      FailureCase{"NotPs2", "hdd2: not a PlayStation 2 HDD.\n", MsgIcon::Warning,
                                  "This drive is not a PlayStation 2 HDD."},
                      FailureCase{"Garbage", "\x01\x02\xff garbage without any line end",
                                  MsgIcon::Warning, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplyListingsTest, ConnectionLostIsReportedPerChunkAndTheListingIsNotRead) {
    Toc(kToc);
    dialogs->messages.clear();
    modMain().AwaitingToc = true;
    const QString chunk =
        QStringLiteral("Connection reset by peer\ntotal 9MB, used 1MB, available 8MB\n");
    w->Interpret->InterpretToolOutput(chunk);
    w->Interpret->CommandEnded(chunk);
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral(
                                    "An error has occurred and you must reload hdld_svr.elf on "
                                    "PS2.")});
    EXPECT_EQ(w->prgDiskSpace->maximum(), 512);
    EXPECT_FALSE(modMain().AwaitingToc);
}

TEST_F(ApplyListingsTest, HugeFiguresNeverShowNegative) {
    Toc(QStringLiteral("type     size flags           dma startup      name\n"
                       "total 99999999999999999999MB, used 99999999999999999999999MB, "
                       "available 0MB\n"));
    EXPECT_GE(w->prgDiskSpace->maximum(), 1);
    EXPECT_GE(w->prgDiskSpace->value(), 0);
    EXPECT_FALSE(w->lblDiskSpace->text().contains(QLatin1Char('-') + QStringLiteral("0")));
    EXPECT_FALSE(w->lblDiskSpace->text().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}

} // namespace
