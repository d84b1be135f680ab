#include "shell/frmMain.h"
#include "shell/Controls.h"
#include "shell/Dialogs.h"
#include "shell/GameListModel.h"
#include "shell/GuiSettings.h"
#include "shell/Twips.h"
#include "shell/WindowFonts.h"
#include "tool/Paths.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {
// Windows counts the caption and borders in a window's height and width; the client area is
// what Qt sizes, so these are taken off the stored outer sizes.
constexpr int kNonClientWidth = 90;
constexpr int kNonClientHeight = 480;
// The job list's "Name" column, which takes the extra width of a grown window.
constexpr int kJobNameColumn = 4;
// The lists' column widths at the smallest size, in twips.
constexpr std::array<int, 5> kGameColumns{1265, 1070, 720, 540, 690};
constexpr std::array<int, 8> kJobColumns{1000, 1125, 1100, 1375, 1700, 1200, 900, 1000};

template <std::size_t N> void setColumnTwips(QTreeView* list, const std::array<int, N>& twips) {
    // A width set through a view has it lay itself out on the next turn of the event loop,
    // shown or not; with the header's signals held the widths are only kept, and a hidden view
    // lays itself out when it is first shown.
    const QSignalBlocker hold(list->header());
    for (std::size_t i = 0; i < N; ++i) {
        list->setColumnWidth(static_cast<int>(i), TwipsToPixels(twips[i]));
    }
}

// Each key presses its button as a click would, and only where the click could be made.
void pressIfEnabled(QPushButton* button) {
    if (button->isEnabled()) {
        button->click();
    }
}

// The first control of a frame that Tab reaches. A frame built late has its controls moved up
// the chain, away from the frame itself.
QWidget* firstControlOf(QWidget* frame) {
    QWidget* window = frame->window();
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (frame->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus) {
            return w;
        }
    }
    return frame;
}

// A frame built after the window's other frames joins the end of the focus chain; Tab must still
// reach its controls where the frame sits, right before the frame `next`.
void moveTabOrderBefore(QWidget* frame, QWidget* next) {
    QWidget* previous = firstControlOf(next)->previousInFocusChain();
    while (previous->focusPolicy() == Qt::NoFocus && previous != next->window()) {
        previous = previous->previousInFocusChain();
    }
    std::vector<QWidget*> controls;
    for (QWidget* w = frame->nextInFocusChain(); w != frame; w = w->nextInFocusChain()) {
        if (frame->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus) {
            controls.push_back(w);
        }
    }
    for (QWidget* w : controls) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// The same before the first of the frames that sit after it and are built already; with none
// built, the end of the chain is its place.
void placeBeforeBuilt(QWidget* frame, std::initializer_list<QWidget*> later) {
    for (QWidget* next : later) {
        if (next) {
            moveTabOrderBefore(frame, next);
            return;
        }
    }
}

void reportStyle(QTreeView* lst) {
    lst->setRootIsDecorated(false);
    lst->setItemsExpandable(false);
    lst->setUniformRowHeights(true);
    lst->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst->header()->setStretchLastSection(false);
}

QTreeWidget* reportList(QWidget* parent, const char* name, const QStringList& headers, int l, int t,
                        int w, int h) {
    auto* lst = Named(new QTreeWidget(parent), name);
    lst->setHeaderLabels(headers);
    reportStyle(lst);
    lst->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceTwips(lst, l, t, w, h);
    return lst;
}
} // namespace

frmMain::frmMain() : QWidget(nullptr) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("PS2 Deck " PS2DECK_VERSION));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    UseWindowFont(this);
    SetHeightTwips(kHeightCompact);

    Games = new GameListModel(this);
    buildDeviceFrame();
    buildNavigationFrame();
    buildInstallFrame();
    buildMenus();

    cmbType->addItem(QStringLiteral("CD-ROM"));
    cmbType->addItem(QStringLiteral("DVD-ROM"));
    cmbType->setCurrentIndex(1);

    connectViews();
    buildShortcuts();
    setToolTips();
}

void frmMain::setToolTips() {
    cmdAttach->setToolTip(QStringLiteral("Reads the list of games and the free space again (F5)"));
    cmdShutdownPS2->setToolTip(QStringLiteral("Turns the PS2 console off"));
    cmdOpenImage->setToolTip(
        QStringLiteral("Works on a PS2 disk image file (an emulator's HDD) as on a local disk"));
    cmdMakeISO->setToolTip(
        QStringLiteral("Queues an ISO image of the chosen disc or image, saved on this PC"));
    cmdCompat->setToolTip(
        QStringLiteral("The compatibility modes the game is installed with; most games need none"));
    cmdAddGame->setToolTip(QStringLiteral("Queues the install; Start Job List runs the queue"));
}

void frmMain::addShortcut(const QKeySequence& sequence, QWidget* scope, Qt::ShortcutContext context,
                          std::function<void()> action) {
    auto* shortcut = new QShortcut(sequence, scope);
    shortcut->setContext(context);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
}

void frmMain::buildShortcuts() {
    // Delete and F2 belong to the game list; the browse frame adds them when it is built.
    addShortcut(QKeySequence(Qt::Key_F5), this, Qt::WindowShortcut,
                [this] { pressIfEnabled(cmdAttach); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this, Qt::WindowShortcut, [this] {
        optInstall->setChecked(true);
        pressIfEnabled(cmdISO);
    });
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this, Qt::WindowShortcut, [this] {
        optInstall->setChecked(true);
        pressIfEnabled(cmdAddMany);
    });
    // Both Enter keys; as shortcuts they are taken before a text box sees them, so the box's
    // own Enter handler does not fire as well. A queue that was never shown is empty, and
    // "Start Job List" off, so the frame is not built for the key.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        addShortcut(QKeySequence(Qt::CTRL | enter), this, Qt::WindowShortcut, [this] {
            if (JobBuilt()) {
                pressIfEnabled(job.cmdStart);
            }
        });
    }
}

frmMain::~frmMain() {
    parts.reset();
}

void frmMain::AdoptParts(std::unique_ptr<WindowParts> adopted, ToolSession& session) {
    parts = std::move(adopted);
    tool = &session;
}

void frmMain::buildDeviceFrame() {
    fmMain = MakeFrame(this, "fmMain", QStringLiteral("Playstation 2 Device"), 120, 0, 4815, 2100);
    // Four rows: the modes (the NBD mode below the first two), the console or disk with its
    // buttons, and the disk image button, which every mode shows (a user with only an image has
    // no disk that local mode would list). The space figures below give up a little of their
    // frame's height for it.
    fmDevice = MakeFrame(fmMain, "fmDevice", QString(), 120, 195, 4575, 1140);
    optLAN =
        MakeOption(fmDevice, "optLAN", QStringLiteral("LAN - Networked PS2"), 120, 30, 1935, 255);
    optLocal = MakeOption(fmDevice, "optLocal", QStringLiteral("Locally connected PS2 HDD"), 2100,
                          30, 2415, 255);
    optNBD = MakeOption(fmDevice, "optNBD", QStringLiteral("NBD - Networked PS2 (NBD server)"),
                        120, 285, 4395, 255);
    optLAN->setChecked(true);
    Label6 = MakeLabel(fmDevice, "Label6", QStringLiteral("  IP:"), 120, 600, 420, 255);
    txtIP = MakeTextBox(fmDevice, "txtIP", 540, 555, 1500, 285, false, true);
    cmbHD = MakeDropDown(fmDevice, "cmbHD", 120, 555, 1920, 315);
    cmbHD->hide();
    // "Shutdown PS2" needs a little more room than the stand-in fonts leave it beside the
    // 1215 twips of "Refresh PS2", so both sit a step to the left.
    cmdAttach =
        MakeButton(fmDevice, "cmdAttach", QStringLiteral("&Refresh PS2"), 2100, 570, 1215, 255);
    cmdShutdownPS2 = MakeButton(fmDevice, "cmdShutdownPS2", QStringLiteral("Sh&utdown PS2"), 3345,
                                570, 1200, 255);
    cmdOpenImage = MakeButton(fmDevice, "cmdOpenImage", QStringLiteral("&Open Disk Image..."),
                              120, 870, 1920, 255);

    fmSpace =
        MakeFrame(fmMain, "fmSpace", QStringLiteral("HDD Space Information"), 120, 1350, 4575, 660);
    prgDiskSpace = Named(new QProgressBar(fmSpace), "prgDiskSpace");
    prgDiskSpace->setRange(0, 100);
    prgDiskSpace->setValue(0);
    prgDiskSpace->setTextVisible(false);
    PlaceTwips(prgDiskSpace, 120, 210, 4335, 150);
    lblDiskSpace = MakeLabel(fmSpace, "lblDiskSpace", QString(), 120, 390, 4335, 240);
    lblDiskSpace->setAlignment(Qt::AlignCenter);
    lblDiskSpace->setFrameShape(QFrame::Box);
}

void frmMain::buildNavigationFrame() {
    fmNavigation =
        MakeFrame(this, "fmNavigation", QStringLiteral("Navigation"), 120, 2160, 4815, 1095);
    optInstall =
        MakeOption(fmNavigation, "optInstall", QStringLiteral("Install"), 120, 240, 2235, 255);
    optBrowse = MakeOption(fmNavigation, "optBrowse", QStringLiteral("Browse, Backup, Delete"), 120,
                           495, 2235, 255);
    optJobQueue =
        MakeOption(fmNavigation, "optJobQueue", QStringLiteral("Job Queue"), 120, 750, 2235, 255);
    optInstall->setChecked(true);
    lineNavigation = MakeLine(fmNavigation, "lineNavigation", true, 2400, 240, 30, 765);
    // "&&" shows the ampersand itself instead of making a mnemonic.
    cmdSettings = MakeButton(fmNavigation, "cmdSettings", QStringLiteral("Settings && &Tools"), 2520,
                             225, 2175, 255);
    cmdMinimize =
        MakeButton(fmNavigation, "cmdMinimize", QStringLiteral("Mi&nimize"), 2520, 510, 1050, 255);
    cmdExit = MakeButton(fmNavigation, "cmdExit", QStringLiteral("E&xit"), 3645, 510, 1050, 255);
    chkOutput =
        Named(new QCheckBox(QStringLiteral("View HDL_Dump Activity"), fmNavigation), "chkOutput");
    PlaceTwips(chkOutput, 2520, 795, 2175, 255);
}

void frmMain::buildInstallFrame() {
    fmInstall = MakeFrame(this, "fmInstall", QStringLiteral("Install"), 5040, 0, 4815, 3255);
    lblSource =
        MakeLabel(fmInstall, "lblSource", QStringLiteral("Source"), 120, 240, 1815, 255, true);
    optISO = MakeOption(fmInstall, "optISO", QStringLiteral("ISO File"), 240, 525, 1095, 255);
    optISO->setChecked(true);
    // "Browse" and "Add Many..." share the place of the one button beside the path.
    txtISO = MakeTextBox(fmInstall, "txtISO", 1560, 495, 1035, 285, true);
    cmdISO = MakeButton(fmInstall, "cmdISO", QStringLiteral("&Browse"), 2655, 510, 855, 255);
    cmdAddMany =
        MakeButton(fmInstall, "cmdAddMany", QStringLiteral("Add &Many..."), 3570, 510, 1125, 255);
    optOptical =
        MakeOption(fmInstall, "optOptical", QStringLiteral("Optical Drive"), 240, 870, 1335, 255);
    cmbOptical = MakeDropDown(fmInstall, "cmbOptical", 1560, 840, 1935, 315);
    cmbOptical->setEnabled(false);
    cmdMakeISO =
        MakeButton(fmInstall, "cmdMakeISO", QStringLiteral("Ma&ke ISO"), 3600, 865, 975, 255);
    cmdMakeISO->setEnabled(false);
    lineInstall1 = MakeLine(fmInstall, "lineInstall1", false, 240, 1310, 4320, 15);
    lineInstall2 = MakeLine(fmInstall, "lineInstall2", false, 240, 1320, 4320, 15);
    lblGameInformation = MakeLabel(fmInstall, "lblGameInformation",
                                   QStringLiteral("Game Information"), 165, 1450, 2295, 255, true);
    lblGameName =
        MakeLabel(fmInstall, "lblGameName", QStringLiteral("Game Name:"), 240, 1785, 1035, 255);
    txtGameName = MakeTextBox(fmInstall, "txtGameName", 1320, 1755, 3015, 285);
    lblGameStartup = MakeLabel(fmInstall, "lblGameStartup", QStringLiteral("Startup File:"), 240,
                               2115, 1035, 255);
    txtGameStartup = MakeTextBox(fmInstall, "txtGameStartup", 1320, 2085, 1575, 285);
    lblGameSize =
        MakeLabel(fmInstall, "lblGameSize", QStringLiteral("Size:"), 3000, 2115, 435, 255);
    txtGameSize = MakeTextBox(fmInstall, "txtGameSize", 3480, 2085, 855, 285, true, true);
    lblType = MakeLabel(fmInstall, "lblType", QStringLiteral("Type:"), 240, 2445, 1035, 255);
    cmbType = MakeDropDown(fmInstall, "cmbType", 1320, 2415, 1575, 315);
    lblInstallDMA = MakeLabel(fmInstall, "lblInstallDMA", QStringLiteral("DMA:"), 3000, 2445, 435, 255);
    cmbInstallDMA = MakeDropDown(fmInstall, "cmbInstallDMA", 3480, 2415, 1260, 315);
    cmdCompat = MakeButton(fmInstall, "cmdCompat", QStringLiteral("Set Compatibility &Flags"), 180,
                           2880, 2175, 255);
    cmdCompat->setEnabled(false);
    cmdAddGame = MakeButton(fmInstall, "cmdAddGame", QStringLiteral("&Add Install to Job Queue"),
                            2460, 2880, 2175, 255);
    cmdAddGame->setEnabled(false);
}

void frmMain::buildOnce(bool built, bool& building, void (frmMain::*build)(),
                        void (frmMain::*builtSignal)()) {
    // A control reached while its frame is being built must not build the frame again.
    if (built || building) {
        return;
    }
    building = true;
    (this->*build)();
    building = false;
    emit(this->*builtSignal)();
}

void frmMain::whenBuilt(bool built, void (frmMain::*builtSignal)(), QObject* context,
                        std::function<void()> hook) {
    if (built) {
        hook();
        return;
    }
    connect(this, builtSignal, context, std::move(hook), Qt::SingleShotConnection);
}

const frmMain::BrowseControls& frmMain::browseFrame() {
    buildOnce(BrowseBuilt(), buildingBrowse, &frmMain::buildBrowseFrame, &frmMain::BrowseFrameBuilt);
    return browse;
}

void frmMain::WhenBrowseBuilt(QObject* context, std::function<void()> hook) {
    whenBuilt(BrowseBuilt(), &frmMain::BrowseFrameBuilt, context, std::move(hook));
}

void frmMain::buildBrowseFrame() {
    BrowseControls& b = browse;
    QGroupBox* frame = MakeFrame(this, "fmBrowse", QStringLiteral("Browse, Backup, and Delete"),
                                 5040, 0, 4815, 3255);
    // Hidden before its controls exist: the frame is often built while another view is shown.
    frame->hide();
    b.txtSearch = MakeTextBox(frame, "txtSearch", 120, 240, 2535, 285);
    b.txtSearch->setPlaceholderText(QStringLiteral("Search games"));
    // The clear button's icon is read from disk; the box may be hidden now, so it waits.
    EnableClearButtonWhenShown(b.txtSearch);
    b.lblGameCount = MakeLabel(frame, "lblGameCount", QString(), 2715, 255, 1980, 255);
    b.lblGameCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    b.lstHD = Named(new QTreeView(frame), "lstHD");
    reportStyle(b.lstHD);
    b.lstHD->setSelectionMode(QAbstractItemView::ExtendedSelection);
    b.GamesShown = new GameListFilter(*Games, this);
    b.lstHD->setModel(b.GamesShown);
    // The tool's order until the user picks a column to sort by.
    b.lstHD->header()->setSortIndicator(-1, Qt::AscendingOrder);
    b.lstHD->setSortingEnabled(true);
    PlaceTwips(b.lstHD, 120, 585, 4575, 1830);
    setColumnTwips(b.lstHD, kGameColumns);
    b.lblGameCount->setText(b.GamesShown->CountText());
    connect(b.GamesShown, &QAbstractItemModel::modelReset, this,
            [this] { browse.lblGameCount->setText(browse.GamesShown->CountText()); });
    connect(b.txtSearch, &QLineEdit::textChanged, this, &frmMain::txtSearch_Change);
    b.cmdBackupHDD =
        MakeButton(frame, "cmdBackupHDD", QStringLiteral("Copy to &HDD"), 120, 2835, 1095, 300);
    b.cmdBackupPS2 =
        MakeButton(frame, "cmdBackupPS2", QStringLiteral("Copy to &PS2"), 1280, 2835, 1095, 300);
    b.cmdBackupPC =
        MakeButton(frame, "cmdBackupPC", QStringLiteral("Copy to P&C"), 2440, 2835, 1095, 300);
    // A fifth caption does not fit the row, so Edit sits on top of Delete, the list making room.
    b.cmdEditGame =
        MakeButton(frame, "cmdEditGame", QStringLiteral("Ed&it Game..."), 3600, 2475, 1095, 300);
    b.cmdDelete = MakeButton(frame, "cmdDelete", QStringLiteral("&Delete"), 3600, 2835, 1095, 300);
    for (QPushButton* button :
         {b.cmdBackupHDD, b.cmdBackupPS2, b.cmdBackupPC, b.cmdEditGame, b.cmdDelete}) {
        button->setEnabled(false);
    }
    b.cmdBackupHDD->setToolTip(
        QStringLiteral("Copies the selected games onto another PS2 disk attached to this PC"));
    b.cmdBackupPS2->setToolTip(
        QStringLiteral("Copies the selected games onto another PS2 console on the network"));
    b.cmdBackupPC->setToolTip(QStringLiteral("Saves the selected games as ISO images on this PC"));
    b.cmdDelete->setToolTip(kDeleteToolTip);
    b.cmdEditGame->setToolTip(QStringLiteral(
        "Renames the selected game or changes its modes, without reinstalling (F2)"));
    addShortcut(QKeySequence(Qt::Key_Delete), b.lstHD, Qt::WidgetShortcut,
                [this] { pressIfEnabled(browse.cmdDelete); });
    addShortcut(QKeySequence(Qt::Key_F2), b.lstHD, Qt::WidgetShortcut,
                [this] { pressIfEnabled(browse.cmdEditGame); });
    // The frame sits between Install and the activity pane.
    placeBeforeBuilt(frame, {output.fmOutput, job.fmJob});
    b.fmBrowse = frame;
    // Built at its smallest-size place; a window shown and grown before takes it from there.
    if (baseCaptured) {
        keepBrowseBase();
        layoutExtraSpace();
    }
}

const frmMain::OutputControls& frmMain::outputFrame() {
    buildOnce(OutputBuilt(), buildingOutput, &frmMain::buildOutputFrame, &frmMain::OutputFrameBuilt);
    return output;
}

void frmMain::WhenOutputBuilt(QObject* context, std::function<void()> hook) {
    whenBuilt(OutputBuilt(), &frmMain::OutputFrameBuilt, context, std::move(hook));
}

void frmMain::buildOutputFrame() {
    OutputControls& o = output;
    QGroupBox* frame =
        MakeFrame(this, "fmOutput", QStringLiteral("HDL_Dump Activity"), 120, 3360, 9735, 2535);
    o.lblCommand = MakeLabel(frame, "lblCommand", QStringLiteral("Command:"), 120, 285, 855, 255);
    o.txtCommand = MakeTextBox(frame, "txtCommand", 1020, 240, 8595, 285, true);
    o.txtOutput = Named(new QPlainTextEdit(frame), "txtOutput");
    o.txtOutput->setReadOnly(true);
    o.txtOutput->setTextInteractionFlags(Qt::TextSelectableByMouse);
    o.txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    o.txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = o.txtOutput->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, palette.color(QPalette::Window));
    o.txtOutput->setPalette(palette);
    o.txtOutput->setFont(OutputFont());
    PlaceTwips(o.txtOutput, 120, 600, 9495, 1815);
    connect(o.txtOutput, &QPlainTextEdit::textChanged, this, &frmMain::txtOutput_Change);
    // The pane is never hidden, only below the window's edge while the window is short; a
    // frame made in a window already shown stays hidden until shown.
    if (isVisible()) {
        frame->show();
    }
    placeBeforeBuilt(frame, {job.fmJob});
    o.fmOutput = frame;
    if (baseCaptured) {
        keepOutputBase();
        layoutExtraSpace();
    }
}

const frmMain::JobControls& frmMain::jobFrame() {
    buildOnce(JobBuilt(), buildingJob, &frmMain::buildJobFrame, &frmMain::JobFrameBuilt);
    return job;
}

void frmMain::WhenJobBuilt(QObject* context, std::function<void()> hook) {
    whenBuilt(JobBuilt(), &frmMain::JobFrameBuilt, context, std::move(hook));
}

void frmMain::buildJobFrame() {
    JobControls& j = job;
    QGroupBox* frame = MakeFrame(this, "fmJob", QStringLiteral("Job Queue"), 120, 0, 9735, 3255);
    frame->hide();
    j.lstJob =
        reportList(frame, "lstJob",
                   {QStringLiteral("Result"), QStringLiteral("Task"), QStringLiteral("Source"),
                    QStringLiteral("Destination"), QStringLiteral("Name"),
                    QStringLiteral("Startup"), QStringLiteral("Type"), QStringLiteral("Flags")},
                   120, 240, 9495, 2475);
    setColumnTwips(j.lstJob, kJobColumns);
    j.cmdStart =
        MakeButton(frame, "cmdStart", QStringLiteral("&Start Job List"), 120, 2835, 1815, 300);
    j.cmdRemove =
        MakeButton(frame, "cmdRemove", QStringLiteral("R&emove Task"), 2040, 2835, 1815, 300);
    j.cmdClear =
        MakeButton(frame, "cmdClear", QStringLiteral("C&lear Tasks"), 3960, 2835, 1815, 300);
    j.cmdControls = MakeButton(frame, "cmdControls", QStringLiteral("&Go Back to Main Window"),
                               7440, 2835, 2175, 300);
    for (QPushButton* button : {j.cmdStart, j.cmdRemove, j.cmdClear}) {
        button->setEnabled(false);
    }
    j.cmdControls->setToolTip(QStringLiteral("Back to the view shown before the job queue"));
    j.cmdStart->setToolTip(QStringLiteral("Runs every job of the list in order (Ctrl+Enter)"));
    connect(j.cmdControls, &QPushButton::clicked, this, &frmMain::cmdControls_Click);
    // The frame covers the others while it is shown, so it paints its own background.
    frame->setAutoFillBackground(true);
    // Tab's order needs no help: the frame is the last of the window's frames, and a frame built
    // after it moves its own controls before it.
    j.fmJob = frame;
    if (baseCaptured) {
        keepJobBase();
        layoutExtraSpace();
    }
}

void frmMain::buildMenus() {
    static const char* const flagCaptions[kFlagCount] = {
        "1: Slow HDD Access",   "2: No DVD9 Support",
        "3: Kill HD Loader",    "4: Date/time fix 2",
        "5: Date/time fix 3",   "6: No Network Support",
        "7: Disable CzC Patch", "8: Soul Calibur 2 / Suikoden V"};
    mnuCompat = Named(new QMenu(this), "mnuCompat");
    for (int i = 0; i < kFlagCount; ++i) {
        QAction* entry = mnuCompat->addAction(QLatin1String(flagCaptions[i]));
        entry->setObjectName(QStringLiteral("mnuFlags%1").arg(i));
        entry->setCheckable(true);
        mnuFlags[static_cast<std::size_t>(i)] = entry;
    }
    mnuBar = mnuCompat->addSeparator();
    mnuBar->setObjectName(QStringLiteral("mnuBar"));
    mnuDone = mnuCompat->addAction(QStringLiteral("Done"));
    mnuDone->setObjectName(QStringLiteral("mnuDone"));

    mnuBackup = Named(new QMenu(this), "mnuBackup");
    for (int i = 0; i < kHddMenuCount; ++i) {
        QAction* entry = mnuBackup->addAction(QString());
        entry->setObjectName(QStringLiteral("mnuHDD%1").arg(i));
        entry->setVisible(i == 0);
        mnuHDD[static_cast<std::size_t>(i)] = entry;
    }

    tmrCompat = Named(new QTimer(this), "tmrCompat");
}

void frmMain::connectViews() {
    connect(optInstall, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            optInstall_Click();
        }
    });
    connect(optBrowse, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            optBrowse_Click();
        }
    });
    connect(optJobQueue, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            optJobQueue_Click();
        }
    });
    connect(chkOutput, &QCheckBox::toggled, this, &frmMain::chkOutput_Click);
    connect(cmdMinimize, &QPushButton::clicked, this, &frmMain::cmdMinimize_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
}

int frmMain::HeightTwips() const {
    return PixelsToTwips(height()) + kNonClientHeight;
}

void frmMain::SetHeightTwips(int twips) {
    ResizeTwips(WidthTwips(), twips);
}

int frmMain::WidthTwips() const {
    return std::max(PixelsToTwips(width()) + kNonClientWidth, int(kWidth));
}

int frmMain::minimumHeightTwips() const {
    return chkOutput && chkOutput->isChecked() ? kHeightWithOutput : kHeightCompact;
}

void frmMain::ResizeTwips(int widthTwips, int heightTwips) {
    // The smallest size is the form's own: every control keeps its place and size there.
    const int minHeight = std::min(heightTwips, minimumHeightTwips());
    setMinimumSize(TwipsToPixels(kWidth - kNonClientWidth),
                   TwipsToPixels(minHeight - kNonClientHeight));
    resize(TwipsToPixels(std::max(widthTwips, int(kWidth)) - kNonClientWidth),
           TwipsToPixels(std::max(heightTwips, minHeight) - kNonClientHeight));
    // The pane's state fixes the smallest height; a height below it was only a step on the way.
    setMinimumHeight(TwipsToPixels(minimumHeightTwips() - kNonClientHeight));
}

void frmMain::captureBaseLayout() {
    if (baseCaptured) {
        return;
    }
    baseCaptured = true;
    if (OutputBuilt()) {
        keepOutputBase();
    }
    if (BrowseBuilt()) {
        keepBrowseBase();
    }
    if (JobBuilt()) {
        keepJobBase();
    }
}

void frmMain::keepBrowseBase() {
    keepBaseLayout({browse.fmBrowse, browse.lstHD, browse.cmdBackupHDD, browse.cmdBackupPS2,
                    browse.cmdBackupPC, browse.cmdEditGame, browse.cmdDelete});
    baseTitleColumn = browse.lstHD->columnWidth(0);
}

void frmMain::keepOutputBase() {
    keepBaseLayout({output.fmOutput, output.txtCommand, output.txtOutput});
}

void frmMain::keepJobBase() {
    keepBaseLayout(
        {job.fmJob, job.lstJob, job.cmdStart, job.cmdRemove, job.cmdClear, job.cmdControls});
    baseJobNameColumn = job.lstJob->columnWidth(kJobNameColumn);
}

void frmMain::keepBaseLayout(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
        baseLayout.push_back({w, w->geometry()});
    }
}

void frmMain::layoutExtraSpace() {
    if (!baseCaptured) {
        return;
    }
    const int extraWidth =
        std::max(0, width() - TwipsToPixels(kWidth - kNonClientWidth));
    const int extraHeight = std::max(
        0, height() - TwipsToPixels(minimumHeightTwips() - kNonClientHeight));
    // With the pane shown, the lists and the pane share the extra height; hidden, the lists
    // take it all.
    const bool paneShown = chkOutput->isChecked();
    const int listsExtra = paneShown ? extraHeight / 2 : extraHeight;
    const int paneExtra = extraHeight - listsExtra;
    const auto base = [this](QWidget* w) {
        for (const BaseGeometry& b : baseLayout) {
            if (b.widget == w) {
                return b.rect;
            }
        }
        return w->geometry();
    };
    const auto grow = [&](QWidget* w, int dw, int dh) {
        const QRect r = base(w);
        w->setGeometry(r.x(), r.y(), r.width() + dw, r.height() + dh);
    };
    const auto shift = [&](QWidget* w, int dx, int dy) {
        const QRect r = base(w);
        w->setGeometry(r.x() + dx, r.y() + dy, r.width(), r.height());
    };
    // The title is what gets cut in a narrow list: the extra width is its own.
    if (BrowseBuilt()) {
        grow(browse.fmBrowse, extraWidth, listsExtra);
        grow(browse.lstHD, extraWidth, listsExtra);
        for (QWidget* w : {browse.cmdBackupHDD, browse.cmdBackupPS2, browse.cmdBackupPC,
                           browse.cmdEditGame, browse.cmdDelete}) {
            shift(w, 0, listsExtra);
        }
        browse.lstHD->setColumnWidth(0, baseTitleColumn + extraWidth);
    }
    if (JobBuilt()) {
        grow(job.fmJob, extraWidth, listsExtra);
        grow(job.lstJob, extraWidth, listsExtra);
        for (QWidget* w : {job.cmdStart, job.cmdRemove, job.cmdClear}) {
            shift(w, 0, listsExtra);
        }
        shift(job.cmdControls, extraWidth, listsExtra);
        job.lstJob->setColumnWidth(kJobNameColumn, baseJobNameColumn + extraWidth);
    }
    if (OutputBuilt()) {
        const QRect pane = base(output.fmOutput);
        output.fmOutput->setGeometry(pane.x(), pane.y() + listsExtra, pane.width() + extraWidth,
                                     pane.height() + paneExtra);
        grow(output.txtCommand, extraWidth, 0);
        grow(output.txtOutput, extraWidth, paneExtra);
    }
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutExtraSpace();
}

void frmMain::showEvent(QShowEvent* event) {
    // Taken when first shown: the start-up has set the column widths and places by then.
    captureBaseLayout();
    layoutExtraSpace();
    QWidget::showEvent(event);
}

int frmMain::LeftTwips() const {
    return PixelsToTwips(pos().x());
}

int frmMain::TopTwips() const {
    return PixelsToTwips(pos().y());
}

void frmMain::MoveToTwips(int left, int top) {
    QPoint place(TwipsToPixels(left), TwipsToPixels(top));
    const QRect wanted(place, frameGeometry().size());
    bool onSomeScreen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(wanted)) {
            onSomeScreen = true;
            break;
        }
    }
    if (!onSomeScreen) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            place = primary->availableGeometry().topLeft();
        }
    }
    move(place);
}

void frmMain::optInstall_Click() {
    fmInstall->show();
    // A frame not built yet is hidden already.
    if (BrowseBuilt()) {
        browse.fmBrowse->hide();
    }
    if (JobBuilt()) {
        job.fmJob->hide();
    }
}

void frmMain::optBrowse_Click() {
    fmInstall->hide();
    fmBrowse()->show();
    if (JobBuilt()) {
        job.fmJob->hide();
    }
}

void frmMain::optJobQueue_Click() {
    fmJob()->show();
    job.fmJob->raise();
}

void frmMain::cmdControls_Click() {
    if (!fmInstall->isHidden()) {
        optInstall->setChecked(true);
    }
    if (BrowseBuilt() && !browse.fmBrowse->isHidden()) {
        optBrowse->setChecked(true);
    }
}

void frmMain::chkOutput_Click() {
    if (chkOutput->isChecked()) {
        outputFrame();
    }
    // The pane adds or takes its own height: a grown window keeps the rest of its growth.
    const int grown = std::max(0, PixelsToTwips(height()) + kNonClientHeight -
                                      (chkOutput->isChecked() ? kHeightCompact : kHeightWithOutput));
    SetHeightTwips((chkOutput->isChecked() ? kHeightWithOutput : kHeightCompact) + grown);
    WriteSetting(QStringLiteral("ViewOutput"),
                 chkOutput->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmMain::cmdMinimize_Click() {
    setWindowState(windowState() | Qt::WindowMinimized);
}

void frmMain::txtOutput_Change() {
    // The pane shows the end of the latest output, never a caret.
    QTextCursor cursor = output.txtOutput->textCursor();
    cursor.movePosition(QTextCursor::End);
    output.txtOutput->setTextCursor(cursor);
    output.txtOutput->verticalScrollBar()->setValue(
        output.txtOutput->verticalScrollBar()->maximum());
}

void frmMain::txtSearch_Change() {
    browse.GamesShown->SetSearch(browse.txtSearch->text());
    browse.lblGameCount->setText(browse.GamesShown->CountText());
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (exitDone || !WorkGoingOn()) {
        ExitSequence();
        event->accept();
        return;
    }
    // The work ends first; the window closes once its tool has ended (finishClose).
    event->ignore();
    if (closePending) {
        return;
    }
    if (modMain().JobsRunning) {
        if (ShowMessage(this, MsgIcon::Question,
                        QStringLiteral("Jobs are still running. Stop them and exit PS2 Deck?"),
                        MsgButtons::YesNo) != MsgAnswer::Yes) {
            return;
        }
        closePending = true;
        // No further job, no power action and no closing refresh start from now on.
        tool->SetClosing(true);
        parts->StopJobs();
    } else {
        closePending = true;
        tool->SetClosing(true);
        tool->ShowToolConsole();
    }
    QTimer::singleShot(0, this, &frmMain::finishClose);
}

bool frmMain::WorkGoingOn() const {
    return modMain().JobsRunning || tool->Busy();
}

void frmMain::finishClose() {
    if (!closePending || exitDone || WorkGoingOn()) {
        return;
    }
    close();
}

void frmMain::ExitSequence() {
    if (exitDone) {
        return;
    }
    exitDone = true;
    // Nothing but the exit sequence's own power-off starts the tool from here on.
    tool->SetClosing(true);
    parts->EndWork();
    WriteSetting(QStringLiteral("xpos"), QString::number(LeftTwips()));
    WriteSetting(QStringLiteral("ypos"), QString::number(TopTwips()));
    WriteSetting(QStringLiteral("width"), QString::number(WidthTwips()));
    WriteSetting(QStringLiteral("height"), QString::number(HeightTwips()));
    parts->HideOtherWindows();
    if (mnuCompat->isVisible()) {
        mnuCompat->close();
    }
    hide();
}
