// The status window on its own: controls, places, texts, the check-box rules and Stop.
#include "JobsFixture.h"
#include "shell/Twips.h"
#include "shell/WindowFonts.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {

// One expected control. left and top count from the parent, not the window: prgCurrent at 120, 240
// inside fmCurrent at 120, 0 lies at 240, 240 of the window. The numbers are twips and go through
// TwipsToPixels before the comparison.
struct Placed {
    const char* name;
    const char* parent; // "" for the window itself
    int left, top, width, height;
    const char* text;
};

// The text of a check box, button, label or frame; "" for a bar.
QString TextOf(QWidget* widget) {
    // QAbstractButton covers check boxes and push buttons alike. A progress bar matches none of
    // the casts and falls through to the empty string, even though QProgressBar has a text of its
    // own.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        return frame->title();
    }
    return {};
}

// The three check boxes lie within lblComplete's rectangle but belong to the window, so their
// places count from the window, not from the label.
const Placed kControls[] = {
    {"fmCurrent", "", 120, 0, 3015, 975, "Current Job"},
    {"prgCurrent", "fmCurrent", 120, 240, 2775, 255, ""},
    {"lblRemaining", "fmCurrent", 120, 600, 2775, 255, "n/a"},
    {"fmOverall", "", 3240, 0, 3015, 975, "Overall Completion"},
    {"prgOverall", "fmOverall", 120, 240, 2775, 255, ""},
    {"lblTask", "fmOverall", 120, 600, 2775, 255, "Currently on Job X of X"},
    {"lblComplete", "", 120, 1070, 6135, 280, "  When all jobs are complete:"},
    {"chkShutdownPS2", "", 2280, 1120, 1455, 225, "Shutdown PS2"},
    {"chkShutdown", "", 3690, 1120, 1335, 225, "Shutdown PC"},
    {"chkStandby", "", 5020, 1120, 1140, 225, "Standby PC"},
    {"cmdStop", "", 120, 1440, 3015, 255, "Stop"},
    {"lblSpeed", "", 3240, 1440, 3015, 255, "Speed: n/a"},
};

class StatusWindowTest : public JobsFixture {
protected:
    void SetUp() override {
        JobsFixture::SetUp();
        // The window on its own: no main window, only the session whose tool Stop interrupts.
        status = std::make_unique<frmStatus>(tool);
        // Shown right away, because isVisible() is false for the children of a window that is not
        // shown.
        status->show();
    }
    void TearDown() override {
        // The window goes before the base fixture is torn down. tool is declared ahead of status,
        // so the session also outlives the window when the fixture itself is destroyed.
        status.reset();
        JobsFixture::TearDown();
    }
    void ClickBox(const char* name) { Click(status.get(), name); }

    ToolSession tool;
    std::unique_ptr<frmStatus> status;
};

TEST_F(StatusWindowTest, EveryControlStandsAtItsPlaceWithItsInitialContent) {
    EXPECT_EQ(status->windowTitle(), QStringLiteral(" Status"));
    EXPECT_EQ(status->size(),
              QSize(TwipsToPixels(frmStatus::kWidth), TwipsToPixels(frmStatus::kHeight)));
    // Qt's window types share bits, so the whole type field is cut out and compared.
    EXPECT_EQ(status->windowFlags() & Qt::WindowType_Mask, Qt::Tool) << "a tool window";
    EXPECT_FALSE(status->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(status->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The program's one family, in the compact size the window's tight places need.
    EXPECT_EQ(status->font().family(), WindowFont().family());
    EXPECT_DOUBLE_EQ(status->font().pointSizeF(), WindowFont(true).pointSizeF());
    for (const Placed& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* widget = Find<QWidget>(status.get(), c.name);
        ASSERT_NE(widget, nullptr);
        // A control placed directly on the window is reported with an empty parent, matching the
        // empty string in the table.
        const QString parent = widget->parentWidget() == status.get()
                                   ? QString()
                                   : widget->parentWidget()->objectName();
        EXPECT_EQ(parent, QLatin1String(c.parent));
        EXPECT_EQ(widget->geometry(), QRect(TwipsToPixels(c.left), TwipsToPixels(c.top),
                                            TwipsToPixels(c.width), TwipsToPixels(c.height)));
        EXPECT_EQ(TextOf(widget), QLatin1String(c.text));
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
    }
    for (QProgressBar* bar : {status->prgCurrent, status->prgOverall}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
    }
    for (QCheckBox* box : {status->chkShutdownPS2, status->chkShutdown, status->chkStandby}) {
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(status->lblTask->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(status->lblSpeed->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(status->lblRemaining->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_FALSE(status->cmdStop->isDefault());
    EXPECT_FALSE(status->cmdStop->autoDefault());
}

// The boxes keep their state from step to step. Standby and shutdown clear each other when
// checked, while the PS2 box neither clears another nor is cleared: after the second standby click
// PS2 and standby are both on, and unchecking PS2 leaves standby.
TEST_F(StatusWindowTest, ShutdownAndStandbyNeverStayCheckedTogether) {
    ClickBox("chkShutdown");
    ClickBox("chkStandby");
    EXPECT_TRUE(status->chkStandby->isChecked());
    EXPECT_FALSE(status->chkShutdown->isChecked()) << "checking standby clears shutdown";

    ClickBox("chkShutdown");
    EXPECT_TRUE(status->chkShutdown->isChecked());
    EXPECT_FALSE(status->chkStandby->isChecked()) << "checking shutdown clears standby";

    ClickBox("chkShutdownPS2");
    EXPECT_TRUE(status->chkShutdownPS2->isChecked());
    EXPECT_TRUE(status->chkShutdown->isChecked()) << "Shutdown PS2 is independent";
    ClickBox("chkStandby");
    EXPECT_TRUE(status->chkShutdownPS2->isChecked());
    ClickBox("chkShutdownPS2");
    EXPECT_FALSE(status->chkShutdownPS2->isChecked());
    EXPECT_TRUE(status->chkStandby->isChecked());
}

TEST_F(StatusWindowTest, StopWithoutARunningToolSetsTheFlagOnceAndShowsThePressedCaption) {
    // The flag lives in modMain(), outside the window, so the test sets its starting value itself.
    modMain().StopRequested = false;
    ClickBox("cmdStop");
    EXPECT_TRUE(modMain().StopRequested);
    EXPECT_EQ(status->cmdStop->text(), QStringLiteral("Interrupting hdl_dump..."));
    EXPECT_TRUE(status->cmdStop->isEnabled());

    // A second press does nothing, not even set the flag again.
    modMain().StopRequested = false;
    ClickBox("cmdStop");
    // Clearing the flag first is what makes this visible, as a flag left true would look the same
    // whether or not it was set twice.
    EXPECT_FALSE(modMain().StopRequested);
    EXPECT_EQ(status->cmdStop->text(), QStringLiteral("Interrupting hdl_dump..."));
}

TEST_F(StatusWindowTest, ClosingTheWindowIsRefusedUntilTheRunEnds) {
    EXPECT_FALSE(status->windowFlags() & Qt::WindowCloseButtonHint);
    // close() returns false because the window turns the close event down. The refusal is not
    // taken as a press of Stop, so the flag stays false; CloseAtRunEnd is the call that does take
    // the window away.
    EXPECT_FALSE(status->close());
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(modMain().StopRequested);
    status->CloseAtRunEnd();
    EXPECT_FALSE(status->isVisible());
}

} // namespace
