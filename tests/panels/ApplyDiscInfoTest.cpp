// The disc info branch of the interpreter, on real widgets of the install frame.
#include "interpret/Interpreter.h"
#include "panels/PanelFixture.h"
#include "tool/modMain.h"
#include "support/CaseName.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace panels_test;

namespace {

const char* const kNotReadyText =
    "There is either no disc in the drive or a PS2 game was not found on the disc.";

struct DiscInfoCase {
    const char* name;
    bool optical;     // source "Optical Drive", else "ISO File"
    bool driveChosen; // an entry of the drive list chosen
    const char* chunk;
    bool message;     // the not-ready warning shown
    bool filled;      // the three fields read from the chunk
    const char* size; // txtGameSize afterwards when filled
    bool makeIso;     // "Make ISO" enabled afterwards
    bool flagLeft;    // AwaitingDiscInfo still set afterwards
    const char* name_ = "FFX";     // txtGameName afterwards when filled
    const char* type = "CD-ROM";   // cmbType afterwards (it is CD-ROM before)
};

// Names the case in test listings instead of dumping its bytes.
class ApplyDiscInfoTest : public PanelFixture,
                          public ::testing::WithParamInterface<DiscInfoCase> {};

TEST_P(ApplyDiscInfoTest, WritesTheInstallFields) {
    const DiscInfoCase& c = GetParam();
    frmMain* w = BuildMain();
    {
        // Set up without the handlers, which would ask the tool.
        const QSignalBlocker quietList(w->cmbOptical);
        const QSignalBlocker quietOption(w->optOptical);
        w->cmbOptical->addItems(
            {DevPath("sr0") + QStringLiteral("  [4.0 GB]"), DevPath("sr1") + QStringLiteral("  [4.0 GB]")});
        w->cmbOptical->setCurrentIndex(c.driveChosen ? 1 : -1);
        w->optOptical->setChecked(c.optical);
    }
    w->txtGameName->setText(QStringLiteral("before"));
    w->txtGameStartup->setText(QStringLiteral("before"));
    w->txtGameSize->setText(QStringLiteral("before"));
    w->cmbType->setCurrentIndex(w->cmbType->findText(QStringLiteral("CD-ROM")));
    modMain().AwaitingDiscInfo = true;

    PartsOf(*w).interpreter->InterpretToolOutput(QString::fromUtf8(c.chunk));

    EXPECT_TRUE(ToolRuns().isEmpty());

    if (c.message) {
        EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QString::fromUtf8(kNotReadyText)});
        EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
        EXPECT_EQ(w->cmbOptical->currentIndex(), -1);
    } else {
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_EQ(w->cmbOptical->currentIndex(), c.driveChosen ? 1 : -1);
    }
    if (c.filled) {
        EXPECT_EQ(w->txtGameStartup->text(), QStringLiteral("SLUS_203.12"));
        EXPECT_EQ(w->txtGameName->text(), QString::fromUtf8(c.name_));
        EXPECT_EQ(w->txtGameSize->text(), QString::fromUtf8(c.size));
    } else {
        for (QLineEdit* field : {w->txtGameName, w->txtGameStartup, w->txtGameSize}) {
            EXPECT_EQ(field->text(), QStringLiteral("before"));
        }
    }
    EXPECT_EQ(w->cmbType->currentText(), QString::fromUtf8(c.type));
    EXPECT_EQ(w->cmdCompat->isEnabled(), c.filled);
    EXPECT_EQ(w->cmdMakeISO->isEnabled(), c.makeIso);
    EXPECT_EQ(modMain().AwaitingDiscInfo, c.flagLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ApplyDiscInfoTest,
    ::testing::Values(
        DiscInfoCase{"NotReadyWithADrive", true, true, "0000007b (123): No medium found\n", true,
                     false, "", false, true},
        DiscInfoCase{"NotReadyWindowsWording", true, true, "cd1: The device is not ready.\r\n",
                     true, false, "", false, true},
        DiscInfoCase{"NotReadyWithoutADrive", false, false, "0000007b (123): No medium found\n",
                     false, false, "", false, true},
        // An image's media is "?": the type box keeps the user's choice.
        DiscInfoCase{"ImageResult", false, false, "? 4194304KB \"FFX\" \"SLUS_203.12\" \n", false,
                     true, "4.00GB", false, false},
        DiscInfoCase{"DriveResultDvd", true, true, "DVD 1048576KB \"FFX\" \"SLUS_203.12\" \n",
                     false, true, "1.00GB", true, false, "FFX", "DVD-ROM"},
        DiscInfoCase{"DriveResultCd", true, true, "CD 614400KB \"FFX\" \"SLUS_203.12\" \n", false,
                     true, "0.59GB", true, false, "FFX", "CD-ROM"},
        // The whole volume label is the name, blanks and all.
        DiscInfoCase{"LabelWithBlanks", false, false,
                     "dual-layer DVD 8388608KB \"FINAL FANTASY X\" \"SLUS_203.12\" \n", false, true,
                     "8.00GB", false, false, "FINAL FANTASY X", "DVD-ROM"},
        DiscInfoCase{"OldFormIsNoResult", true, true, "\"SLUS_203.12\" \"FFX\"  4194304KB\n", false,
                     false, "", false, true},
        DiscInfoCase{"NotAPs2Disc", false, false, "x.iso: not a Playstation CD-ROM/DVD-ROM.\n",
                     false, false, "", false, true}),
    CaseName());

} // namespace
