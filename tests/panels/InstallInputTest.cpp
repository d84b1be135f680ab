// What the install panel accepts from the user and the disc before it queues a job: the startup
// file, the game name's length and the destination, and what the tool then receives.
#include "panels/PanelFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace panels_test;

namespace {

const QString kBadStartup =
    QStringLiteral("The startup file name is not valid. It looks like SLUS_203.12.");

class InstallInputTest : public PanelFixture {
protected:
    // The console listed, an image chosen, and the fields set as the user types them.
    frmMain* StartWithImage() {
        frmMain* w = Start();
        Refresh(w);
        image = MakeImage(QStringLiteral("games/a game.iso"), QStringLiteral("SLUS_203.12"),
                          QStringLiteral("FFX"), 1024);
        dialogs->QueueOpenFile(image);
        Click(w, "cmdISO");
        Forget();
        return w;
    }
    QString image;
};

struct StartupCase {
    const char* label;
    const char* startup;
    bool queued;
};

const StartupCase kStartups[] = {
    {"Normal", "SLUS_203.12", true},
    {"Empty", "", true},
    {"DigitsAndDots", "SCES_500.00", true},
    {"ZeroInside", "X0x_1", true},
    {"Blank", "SLUS 203.12", false},
    {"OnlyBlanks", "   ", false},
    {"Tab", "SLUS\t203.12", false},
    {"DoubleQuote", "A\"B", false},
    {"Plus", "+4", false},
    {"Star", "*u4", false},
    {"At", "@1", false},
    {"Dash", "--help", false},
    {"HexFlags", "0x05", false},
};

// Every startup text either reaches the tool as exactly one argument (none when empty) or is
// refused with the message before anything is queued.
TEST_F(InstallInputTest, StartupFileIsQueuedAsOneArgumentOrRefused) {
    frmMain* w = StartWithImage();
    QList<QStringList> expected;
    int queued = 0;
    for (const StartupCase& c : kStartups) {
        SCOPED_TRACE(c.label);
        const QString startup = QString::fromUtf8(c.startup);
        const QString name = QStringLiteral("Game ") + QString::fromUtf8(c.label);
        dialogs->messages.clear();
        // The panel empties its fields after an add; the image is chosen again for each case.
        dialogs->QueueOpenFile(image);
        Click(w, "cmdISO");
        dialogs->messages.clear();
        w->txtGameStartup->setText(startup);
        w->txtGameName->setText(name);
        QTest::keyClick(w->txtGameName, Qt::Key_Return);
        if (!c.queued) {
            EXPECT_EQ(dialogs->Texts(), std::vector<QString>{kBadStartup});
            EXPECT_EQ(w->lstJob->topLevelItemCount(), queued);
            EXPECT_EQ(w->txtGameStartup->text(), startup) << "the field is kept for mending";
            continue;
        }
        EXPECT_TRUE(dialogs->messages.empty());
        ASSERT_EQ(w->lstJob->topLevelItemCount(), ++queued);
        QStringList argv{QStringLiteral("inject_dvd"), QStringLiteral("127.0.0.1"), name, image};
        if (!startup.isEmpty()) {
            argv << startup;
        }
        expected << argv;
    }
    Forget();
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    ASSERT_TRUE(WaitFor([w] { return w->Status() == nullptr && w->cmdStart->isEnabled(); }));
    const Runs runs = ToolRuns();
    ASSERT_GE(runs.size(), expected.size());
    EXPECT_EQ(runs.mid(0, expected.size()), expected);
}

struct NameCase {
    const char* label;
    QString name;
    int bytes; // 0 when the name is accepted
};

const NameCase kNames[] = {
    {"AsciiUnder", QString(63, QLatin1Char('a')), 0},
    {"AsciiAt", QString(64, QLatin1Char('a')), 0},
    {"AsciiOver", QString(65, QLatin1Char('a')), 65},
    {"LongTitle", QStringLiteral("The Lord of the Rings: The Return of the King (Special Edition) PAL"),
     67},
    {"TwoByteAt", QString(32, QChar(0xE9)), 0},
    {"TwoByteOver", QString(33, QChar(0xE9)), 66},
    {"ThreeByteUnder", QString(21, QChar(0x65E5)), 0},
    {"ThreeByteOver", QString(22, QChar(0x65E5)), 66},
};

TEST_F(InstallInputTest, NamesAreCountedInBytesAgainstTheToolsLimit) {
    frmMain* w = StartWithImage();
    int queued = 0;
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.label);
        dialogs->QueueOpenFile(image);
        Click(w, "cmdISO");
        dialogs->messages.clear();
        w->txtGameName->setText(c.name);
        Click(w, "cmdAddGame");
        if (c.bytes == 0) {
            EXPECT_TRUE(dialogs->messages.empty());
            ASSERT_EQ(w->lstJob->topLevelItemCount(), ++queued);
            EXPECT_EQ(JobCells(w, queued - 1).at(4), c.name);
        } else {
            EXPECT_EQ(dialogs->Texts(),
                      std::vector<QString>{QStringLiteral("A game name may have at most 64 bytes "
                                                          "(this one has %1).")
                                               .arg(c.bytes)});
            EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
            EXPECT_EQ(w->lstJob->topLevelItemCount(), queued);
            EXPECT_EQ(w->txtGameName->text(), c.name);
        }
    }
}

TEST_F(InstallInputTest, EnterWithAnEmptyAddressQueuesNothing) {
    frmMain* w = StartWithImage();
    w->txtIP->clear();
    w->txtGameName->setText(QStringLiteral("FFX"));
    dialogs->messages.clear();
    QTest::keyClick(w->txtGameName, Qt::Key_Return);
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral(
                                    "Please enter the IP address of your PlayStation2.")});
    EXPECT_EQ(w->lstJob->topLevelItemCount(), 0);
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    EXPECT_EQ(w->txtISO->text(), image);
}

TEST_F(InstallInputTest, LocalModeWithoutAChosenDiskQueuesNothing) {
    frmMain* w = StartWithImage();
    GoLocal(w);
    dialogs->QueueOpenFile(image);
    Click(w, "cmdISO");
    w->cmbHD->setCurrentIndex(-1);
    dialogs->messages.clear();
    Click(w, "cmdAddGame");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral("No hard-drive selected.")});
    EXPECT_EQ(w->lstJob->topLevelItemCount(), 0);
}

} // namespace
