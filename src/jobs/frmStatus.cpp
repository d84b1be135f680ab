#include "jobs/frmStatus.h"

#include "jobs/DesktopNotice.h"
#include "shell/Controls.h"
#include "shell/Twips.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace {

const QString kStopCaption = QStringLiteral("Stop");

template <typename W> W* named(W* widget, const char* name, int l, int t, int w, int h) {
    PlaceTwips(Named(widget, name), l, t, w, h);
    return widget;
}

QProgressBar* bar(QWidget* parent, const char* name) {
    auto* prg = named(new QProgressBar(parent), name, 120, 240, 2775, 255);
    prg->setRange(0, 100);
    prg->setValue(0);
    prg->setTextVisible(false);
    return prg;
}

QLabel* boxedLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                   int h, bool centred) {
    auto* lbl = named(new QLabel(text, parent), name, l, t, w, h);
    lbl->setFrameShape(QFrame::Box);
    if (centred) {
        lbl->setAlignment(Qt::AlignCenter);
    }
    return lbl;
}

// 30 twips taller than the 195 of the window's design, so the style's indicator is not cut;
// they still end inside the label's border.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int l, int w) {
    return named(new QCheckBox(caption, parent), name, l, 1120, w, 225);
}

} // namespace

frmStatus::frmStatus(ToolSession& tool) : QWidget(nullptr), tool(tool) {
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral(" Status"));
    // A tool window stays out of the taskbar; without the close hint it offers no close button,
    // so the title bar cannot seem to end a run that it would not end.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The check boxes' places leave "When all jobs are complete:" less room than the other
    // windows give their captions.
    UseWindowFont(this, true);
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));

    fmCurrent = MakeFrame(this, "fmCurrent", QStringLiteral("Current Job"), 120, 0, 3015, 975);
    prgCurrent = bar(fmCurrent, "prgCurrent");
    lblRemaining =
        boxedLabel(fmCurrent, "lblRemaining", QStringLiteral("n/a"), 120, 600, 2775, 255, true);

    fmOverall =
        MakeFrame(this, "fmOverall", QStringLiteral("Overall Completion"), 3240, 0, 3015, 975);
    prgOverall = bar(fmOverall, "prgOverall");
    lblTask = boxedLabel(fmOverall, "lblTask", QStringLiteral("Currently on Job X of X"), 120, 600,
                         2775, 255, true);

    lblComplete = boxedLabel(this, "lblComplete", QStringLiteral("  When all jobs are complete:"),
                             120, 1070, 6135, 280, false);
    chkShutdownPS2 = checkBox(this, "chkShutdownPS2", QStringLiteral("Shutdown PS2"), 2280, 1455);
    chkShutdown = checkBox(this, "chkShutdown", QStringLiteral("Shutdown PC"), 3690, 1335);
    chkStandby = checkBox(this, "chkStandby", QStringLiteral("Standby PC"), 5020, 1140);
    // The label is created first, so the check boxes lie above its border.
    for (QCheckBox* chk : {chkShutdownPS2, chkShutdown, chkStandby}) {
        chk->raise();
    }

    cmdStop = MakeButton(this, "cmdStop", kStopCaption, 120, 1440, 3015, 255);
    lblSpeed =
        boxedLabel(this, "lblSpeed", QStringLiteral("Speed: n/a"), 3240, 1440, 3015, 255, true);

    // toggled also fires when the runner sets the boxes, so its setup order decides which of
    // the two survives when both settings ask for them.
    connect(chkShutdown, &QCheckBox::toggled, this, &frmStatus::chkShutdown_Click);
    connect(chkStandby, &QCheckBox::toggled, this, &frmStatus::chkStandby_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmStatus::cmdStop_Click);
    // Escape is the keyboard's Stop; the button's own guard makes a second press do nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &frmStatus::cmdStop_Click);
    // The caption and the task-bar entry carry the run's progress for a minimised window.
    connect(prgOverall, &QProgressBar::valueChanged, this, &frmStatus::showOverallProgress);
}

void frmStatus::showOverallProgress() {
    const int span = prgOverall->maximum() - prgOverall->minimum();
    const int done = prgOverall->value() - prgOverall->minimum();
    const int percent = span > 0 ? done * 100 / span : 0;
    setWindowTitle(QStringLiteral(" Status (%1%)").arg(percent));
    DesktopNotice::RunProgress(span > 0 ? double(done) / span : 0.0, true);
}

void frmStatus::chkShutdown_Click() {
    if (chkShutdown->isChecked() && chkStandby->isChecked()) {
        chkStandby->setChecked(false);
    }
}

void frmStatus::chkStandby_Click() {
    if (chkStandby->isChecked() && chkShutdown->isChecked()) {
        chkShutdown->setChecked(false);
    }
}

void frmStatus::cmdStop_Click() {
    // Disabled once the last job's tool has ended: there is nothing left to stop.
    if (cmdStop->text() != kStopCaption || !cmdStop->isEnabled()) {
        return;
    }
    modMain().StopRequested = true;
    tool.ShowToolConsole();
    cmdStop->setText(QStringLiteral("Interrupting hdl_dump..."));
    emit StopAsked();
}

void frmStatus::CloseAtRunEnd() {
    closeAllowed = true;
    setWindowTitle(QStringLiteral(" Status"));
    close();
}

void frmStatus::closeEvent(QCloseEvent* event) {
    // Closing from the keyboard or the window manager would leave the run going without its
    // Stop button; the window goes only when the run is over.
    if (closeAllowed) {
        event->accept();
    } else {
        event->ignore();
    }
}
