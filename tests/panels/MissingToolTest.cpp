// Each control that needs the tool, clicked while the tool is gone: one warning that says so,
// no tool run, and nothing else changes (no mode or source switched, no dialog, nothing queued).
#include "panels/PanelFixture.h"
#include "support/CaseName.h"
#include "support/FakeDialogs.h"
#include "support/ProgramTexts.h"

#include <QRadioButton>
#include <functional>

using namespace panels_test;

namespace {

// A case names the control to click and brings its own check of what must stay as it was; the
// checks common to all cases are in the test body.
struct MissingToolCase {
    const char* name;
    bool discRead; // "Optical Drive" chosen and its disc read before the tool goes
    const char* control;
    std::function<void(frmMain*, const FakeDialogs&)> unchanged;
};

class MissingToolTest : public PanelFixture, public testing::WithParamInterface<MissingToolCase> {};

TEST_P(MissingToolTest, WarnsOnceAndChangesNothing) {
    const MissingToolCase& c = GetParam();
    QStringList config;
    // "Make ISO" is enabled only by a disc that was read, so its case needs this preparation. The
    // other cases start from the untouched window.
    if (c.discRead) {
        config << QStringLiteral("DefaultISO=") + Path(QStringLiteral("ISO"));
    }
    frmMain* w = Start(kWorld, config);
    if (c.discRead) {
        Click(w, "optOptical");
        QTest::keyClick(w->cmbOptical, Qt::Key_Down);
        Forget();
    }
    // Removed only now, because reading the disc above needs the tool. Removing it earlier would
    // already warn there, and the button would never become enabled.
    RemoveTool();
    Click(w, c.control);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].text, texts::ToolMissing());
    // The check for the tool must come before any attempt to run it, and a single warning is
    // enough.
    EXPECT_TRUE(ToolRuns().isEmpty());
    // Runs last: the size assert on the messages ends the test early if the warning is missing.
    c.unchanged(w, *dialogs);
}

// The two radio button cases check that the button falls back to its former choice, since the
// click itself has already moved the mark.
INSTANTIATE_TEST_SUITE_P(
    Controls, MissingToolTest,
    testing::Values(
        MissingToolCase{"LocalModeGoesBackToLan", false, "optLocal",
                        [](frmMain* w, const FakeDialogs&) {
                            EXPECT_TRUE(w->optLAN->isChecked());
                            EXPECT_FALSE(w->optLocal->isChecked());
                        }},
        MissingToolCase{"OpticalDriveStaysOnIsoFile", false, "optOptical",
                        [](frmMain* w, const FakeDialogs&) {
                            EXPECT_TRUE(w->optISO->isChecked());
                            EXPECT_FALSE(w->cmbOptical->isEnabled());
                        }},
        MissingToolCase{"BrowseOpensNoDialog", false, "cmdISO",
                        [](frmMain*, const FakeDialogs& dialogs) {
                            EXPECT_TRUE(dialogs.openRequests.empty());
                        }},
        MissingToolCase{"MakeIsoAsksForNoFileAndQueuesNothing", true, "cmdMakeISO",
                        [](frmMain* w, const FakeDialogs& dialogs) {
                            EXPECT_TRUE(dialogs.saveRequests.empty());
                            EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
                        }}),
    CaseName());

} // namespace
