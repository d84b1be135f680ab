#include "panels/InstallPanel.h"

#include "chd/UnpackedImages.h"
#include "devices/DriveEntry.h"
#include "interpret/DiscInfoParser.h"
#include "interpret/DriveListing.h"
#include "interpret/Interpreter.h"
#include "interpret/QueryParser.h"
#include "interpret/TextRules.h"
#include "jobs/ChdImages.h"
#include "jobs/InstallChecks.h"
#include "jobs/InstallDma.h"
#include "jobs/JobCommands.h"
#include "jobs/JobList.h"
#include "panels/ChdUnpackDialog.h"
#include "panels/CommandInputGuard.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "tool/ConnectionState.h"
#include "tool/Paths.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

bool InstallPanel::CheckInstallFiles(frmMain& f) {
    const ToolCapabilities& caps = toolGeneration().AwaitCapabilities();
    if (caps.needsInstallFiles && !(FileExists(AppDir() + QStringLiteral("icon.bin")) &&
                                    FileExists(AppDir() + QStringLiteral("PATINFO.ELF")))) {
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("This hdl_dump needs icon.bin and PATINFO.ELF in the program's "
                                   "folder to install games."));
        return false;
    }
    return true;
}

QString InstallPanel::ImageFilter() {
    return QStringLiteral(
        "ISO Files (*.iso)|*.iso|CUE Files (*.cue)|*.cue|Nero Burning Image (*.nrg)|*.nrg|"
        "RecordNow! Global Image (*.gi)|*.gi|Sony CD/DVD Generator's Intermediate (*.iml)|*.iml|"
        "CHD Images (*.chd)|*.chd|");
}

namespace {
constexpr int kCompatTickMs = 10;

void selectDvd(frmMain& f) {
    f.cmbType->setCurrentIndex(f.cmbType->findText(QStringLiteral("DVD-ROM")));
}

// An option button runs its handler when it becomes selected, and again when the user clicks it
// while it is already selected: choosing "Optical Drive" once more is how the drives are listed
// anew. Qt reports the second case as a click without a toggle.
void onOptionChosen(QObject* context, QRadioButton* option, const std::function<void()>& handler) {
    auto checkedAtPress = std::make_shared<bool>(false);
    QObject::connect(option, &QRadioButton::pressed, context,
                     [option, checkedAtPress] { *checkedAtPress = option->isChecked(); });
    QObject::connect(option, &QRadioButton::toggled, context, [handler](bool on) {
        if (on) {
            handler();
        }
    });
    QObject::connect(option, &QRadioButton::clicked, context, [handler, checkedAtPress] {
        if (*checkedAtPress) {
            *checkedAtPress = false;
            handler();
        }
    });
}
} // namespace

InstallPanel::InstallPanel(frmMain& main, ToolSession& tool, Interpreter& interpreter,
                           JobList& jobs, ConnectionState& connection,
                           std::function<bool()> controlsHeld)
    : QObject(&main), f(main), tool(tool), interpreter(interpreter), queue(jobs),
      connection(connection), controlsHeld(std::move(controlsHeld)) {
    onOptionChosen(this, f.optISO, [this] { optISO_Click(); });
    // The guard below keeps the user from these two while a command runs; what they start is a
    // command of its own, so no other button starts one meanwhile.
    onOptionChosen(this, f.optOptical, [this] {
        const ButtonCommand command;
        optOptical_Click();
    });
    connect(f.cmbOptical, &QComboBox::currentIndexChanged, this, [this] {
        if (listingDrives) {
            return;
        }
        const ButtonCommand command;
        cmbOptical_Click();
        // A user's choice is reported once more as activated right after this; a change the
        // program made is not, and the mark is gone by the next turn of the event loop.
        choiceJustRead = true;
        QTimer::singleShot(0, this, [this] { choiceJustRead = false; });
    });
    // Choosing the drive that is already chosen changes no index, yet the user may have
    // swapped its disc: its disc is read again.
    connect(f.cmbOptical, &QComboBox::activated, this, [this] {
        if (choiceJustRead) {
            choiceJustRead = false;
            return;
        }
        const ButtonCommand command;
        cmbOptical_Click();
    });
    connect(f.cmdISO, &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdISO_Click(); }); });
    connect(f.txtISO, &QLineEdit::textChanged, this, &InstallPanel::txtISO_Change);
    connect(f.cmdCompat, &QPushButton::clicked, this, &InstallPanel::cmdCompat_Click);
    connect(f.mnuDone, &QAction::triggered, this, &InstallPanel::mnuDone_Click);
    connect(f.tmrCompat, &QTimer::timeout, this, &InstallPanel::tmrCompat_Timer);
    connect(f.cmdAddGame, &QPushButton::clicked, this, &InstallPanel::cmdAddGame_Click);
    f.txtGameName->installEventFilter(this);
    for (const DmaChoice& choice : DmaChoices()) {
        f.cmbInstallDMA->addItem(QLatin1String(choice.caption), QLatin1String(choice.argument));
    }
    f.cmbInstallDMA->setCurrentIndex(0);
    connect(&toolGeneration(), &ToolGeneration::Known, this, &InstallPanel::ShowToolCapabilities);
    ShowToolCapabilities(toolGeneration().Capabilities());
    f.cmdAddGame->installEventFilter(this);
    // Listing the drives and reading a disc both run the tool: not while a command is under way.
    auto* guard = new CommandInputGuard(this);
    guard->Watch(f.optOptical);
    guard->Watch(f.cmbOptical);
}

bool InstallPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == f.cmdAddGame && event->type() == QEvent::EnabledChange && addGameWithoutHold &&
        !holdingAddGame) {
        // A listing or a reset decided while the source is held: remembered for its release.
        addGameWithoutHold = f.cmdAddGame->isEnabled();
        if (f.cmdAddGame->isEnabled()) {
            holdingAddGame = true;
            f.cmdAddGame->setEnabled(false);
            holdingAddGame = false;
        }
    }
    if (watched == f.txtGameName && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter adds the job even while the button is disabled; its own checks still run.
            cmdAddGame_Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString InstallPanel::FlagsText() const {
    QString text;
    for (int i = 0; i < frmMain::kFlagCount; ++i) {
        if (f.mnuFlags[static_cast<std::size_t>(i)]->isChecked()) {
            text += QLatin1Char('+') + QString::number(i + 1);
        }
    }
    return text;
}

QString InstallPanel::DmaText() const {
    if (!f.cmbInstallDMA->isEnabled()) {
        return {};
    }
    return f.cmbInstallDMA->currentData().toString();
}

void InstallPanel::ShowToolCapabilities(const ToolCapabilities& capabilities) {
    // A run probes the tool as it starts; the controls it holds get what the tool can do once
    // they are back (Main wires that), or the DMA choice would be usable during the run.
    if (controlsHeld()) {
        return;
    }
    // Old builds know no DMA argument at all.
    const bool dma = capabilities.generation == ToolBuild::NotFound || capabilities.dmaAccepted;
    f.cmbInstallDMA->setEnabled(dma);
    f.lblInstallDMA->setEnabled(dma);
}

void InstallPanel::ResetFlags() {
    for (QAction* flag : f.mnuFlags) {
        flag->setChecked(false);
    }
}

void InstallPanel::optISO_Click() {
    f.cmbOptical->setCurrentIndex(-1);
    f.cmbOptical->setEnabled(false);
    f.cmdISO->setEnabled(true);
    f.txtISO->setEnabled(true);
    f.txtGameName->clear();
    f.txtGameStartup->clear();
    f.cmdCompat->setEnabled(false);
    f.cmdMakeISO->setEnabled(false);
    ResetFlags();
}

void InstallPanel::optOptical_Click() {
    if (!connection.CheckTool()) {
        f.optISO->setChecked(true);
        return;
    }
    f.txtISO->clear();
    f.txtISO->setEnabled(false);
    f.cmdISO->setEnabled(false);
    f.txtGameName->clear();
    f.txtGameStartup->clear();
    f.txtGameSize->clear();
    selectDvd(f);
    f.cmbOptical->setEnabled(true);
    f.cmdCompat->setEnabled(false);

    const int previous = f.cmbOptical->currentIndex();
    listingDrives = true;
    f.cmbOptical->clear();
    ModMain& m = modMain();
    m.AwaitingOpticalQuery = true;
    interpreter.ApplyDriveQuery(interpret::DiscoverDrives());
    m.AwaitingOpticalQuery = false;
    // The listing chooses no drive, whatever Qt did with the first entry added.
    f.cmbOptical->setCurrentIndex(-1);
    listingDrives = false;

    if (f.cmbOptical->count() > 0 && previous >= 0 && previous < f.cmbOptical->count()) {
        f.cmbOptical->setCurrentIndex(previous);
    }
    ResetFlags();
}

void InstallPanel::cmbOptical_Click() {
    if (f.cmbOptical->currentIndex() < 0) {
        return;
    }
    if (!connection.CheckTool()) {
        return;
    }
    readDiscInfo(QStringLiteral("cdvd_info2 ") +
                 QuoteIfSpaced(devices::DevicePathOfEntry(f.cmbOptical->currentText())));
}

void InstallPanel::cmdISO_Click() {
    if (!connection.CheckTool()) {
        return;
    }
    FileDialogRequest request;
    request.filter = ImageFilter();
    request.defaultExtension = QStringLiteral("*.iso");
    request.initialDirectory = ReadSettingPath(QStringLiteral("DefaultISO"));
    const std::optional<QString> chosen = dialogs().OpenFile(&f, request);
    if (!chosen || chosen->isEmpty()) {
        // The flags stay: only the image and what was read from it are forgotten.
        f.txtISO->clear();
        f.txtGameName->clear();
        f.txtGameStartup->clear();
        f.txtGameSize->clear();
        selectDvd(f);
        f.cmdCompat->setEnabled(false);
        return;
    }
    ResetFlags();
    f.txtISO->setText(*chosen);
    if (IsChdPath(*chosen)) {
        readChd(*chosen);
        return;
    }
    // Always one quoted word, so a path with quotes or a trailing backslash stays one argument.
    readDiscInfo(QStringLiteral("cdvd_info2 ") + QuoteAlways(*chosen));
}

void InstallPanel::readChd(const QString& chdPath) {
    holdSource();
    const chd::UnpackResult unpacked = ChdUnpackDialog::Unpack(&f, chdPath);
    if (!unpacked.ok()) {
        // As a cancelled choice: nothing of this CHD stays in the fields.
        f.txtISO->clear();
        f.cmdCompat->setEnabled(false);
        if (const QString problem = ChdUnpackProblem(unpacked, chdPath); !problem.isEmpty()) {
            ShowMessage(&f, MsgIcon::Warning, problem);
        }
        return;
    }
    // Kept for the job that queues it; given up when the source changes before that.
    heldChd = chdPath;
    if (!readDiscInfo(QStringLiteral("cdvd_info2 ") + QuoteAlways(unpacked.image))) {
        releaseChd();
    }
}

void InstallPanel::releaseChd() {
    if (heldChd.isEmpty()) {
        return;
    }
    chd::RemoveUnpacked(heldChd, ChdUnpackFolder());
    heldChd.clear();
}

void InstallPanel::proposeTitle() {
    const titles::ChosenTitle chosen =
        Titles.Choose(f.txtGameStartup->text(), f.txtGameName->text());
    f.txtGameName->setText(chosen.title);
    if (chosen.flags.isEmpty()) {
        return;
    }
    for (int flag = 1; flag <= frmMain::kFlagCount; ++flag) {
        f.mnuFlags[static_cast<std::size_t>(flag - 1)]->setChecked(
            chosen.flags.split(QLatin1Char('+'), Qt::SkipEmptyParts)
                .contains(QString::number(flag)));
    }
}

bool InstallPanel::readDiscInfo(const QString& command) {
    holdSource();
    ModMain& m = modMain();
    m.AwaitingDiscInfo = true;
    tool.HDL_Command(command);
    const bool recognised = !m.AwaitingDiscInfo;
    // Every chunk has been read by now; a flag left by an answer that was no result would make
    // a later command's output look like disc info.
    m.AwaitingDiscInfo = false;
    if (recognised) {
        proposeTitle();
        releaseSource();
        return true;
    }
    // A tool that did not run has been reported already, and so has a drive without a disc.
    const QString output = tool.LastOutput();
    if (tool.LastRunFailedToStart() ||
        (f.optOptical->isChecked() && interpret::ParseDiscInfo(output).notReady)) {
        return false;
    }
    QString line;
    for (const QString& candidate : output.split(QLatin1Char('\n'))) {
        const QString text = candidate.trimmed();
        if (!text.isEmpty()) {
            line = text;
        }
    }
    ShowMessage(&f, MsgIcon::Warning,
                QStringLiteral("This disc or image is not a PlayStation 2 game: ") + line);
    return false;
}

void InstallPanel::holdSource() {
    // Nothing of the previous game may stay with a new source: a rejected one would otherwise be
    // queued under the old game's name and startup.
    f.txtGameName->clear();
    f.txtGameStartup->clear();
    f.txtGameSize->clear();
    f.cmdMakeISO->setEnabled(false);
    if (!addGameWithoutHold) {
        addGameWithoutHold = f.cmdAddGame->isEnabled();
    }
    holdingAddGame = true;
    f.cmdAddGame->setEnabled(false);
    holdingAddGame = false;
}

void InstallPanel::releaseSource() {
    if (!addGameWithoutHold) {
        return;
    }
    const bool enabled = *addGameWithoutHold;
    addGameWithoutHold.reset();
    f.cmdAddGame->setEnabled(enabled);
}

void InstallPanel::txtISO_Change() {
    f.cmdCompat->setEnabled(!f.txtISO->text().isEmpty());
    if (f.txtISO->text() != heldChd) {
        releaseChd();
    }
}

void InstallPanel::cmdCompat_Click() {
    f.tmrCompat->start(kCompatTickMs);
    popupCompat();
}

void InstallPanel::popupCompat() {
    f.mnuCompat->popup(f.cmdCompat->mapToGlobal(QPoint(0, f.cmdCompat->height())));
}

void InstallPanel::tmrCompat_Timer() {
    // A chosen flag closes the menu as any menu closes; the session brings it back until "Done".
    // It never takes over from a dialog, another pop-up or a window that is away.
    if (f.mnuCompat->isVisible() || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || !f.isVisible() || f.isMinimized()) {
        return;
    }
    popupCompat();
}

void InstallPanel::mnuDone_Click() {
    f.tmrCompat->stop();
    f.mnuCompat->hide();
}

void InstallPanel::cmdAddGame_Click() {
    const bool fromImage = f.optISO->isChecked();
    if (fromImage && f.txtISO->text().isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning, QStringLiteral("Please select an ISO to install."));
        return;
    }
    if (f.optOptical->isChecked() && f.cmbOptical->currentIndex() < 0) {
        ShowMessage(
            &f, MsgIcon::Warning,
            QStringLiteral("Please select an optical drive with a PS2 game cd\\dvd in it."));
        return;
    }
    if (f.txtGameName->text().isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("Please enter a name for the game to be added."));
        return;
    }
    if (const QString problem = GameNameLengthProblem(f.txtGameName->text()); !problem.isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning, problem);
        return;
    }
    if (!StartupFileIsValid(f.txtGameStartup->text())) {
        ShowMessage(&f, MsgIcon::Warning, InvalidStartupText());
        return;
    }
    // Without a target the tool would take the game's name as the disk to write to.
    const bool local = f.optLocal->isChecked();
    const QString destination = connection.CurrentTarget();
    if (destination.isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning,
                    local ? QStringLiteral("No hard-drive selected.")
                          : QStringLiteral("Please enter the IP address of your PlayStation2."));
        return;
    }
    const QString source = fromImage
                               ? f.txtISO->text()
                               : devices::DevicePathOfEntry(f.cmbOptical->currentText());
    if (!CheckInstallFiles(f)) {
        return;
    }
    if (fromImage && toolGeneration().AwaitCapabilities().generation == ToolBuild::Current) {
        if (const QString zso = ZsoSibling(source); !zso.isEmpty()) {
            ShowMessage(&f, MsgIcon::Warning, ZsoSiblingText(source, zso));
            return;
        }
    }
    queue.AddJob(QStringLiteral("Install"), source, destination, f.txtGameName->text(),
                 f.txtGameStartup->text(), f.cmbType->currentText(),
                 FlagsCell(FlagsText(), DmaText()));
    // The size field shows GB with two decimals: close enough for the space check of a run.
    queue.SetSizeKb(queue.Count(),
                    static_cast<qint64>(
                        std::max(0.0, interpret::NumericValue(f.txtGameSize->text())) * 1048576));
    queue.EnableJobButtons();
    // The unpacked image is the job's now: its run removes it.
    if (fromImage && source == heldChd) {
        heldChd.clear();
    }

    ResetFlags();
    f.cmdCompat->setEnabled(false);
    f.txtISO->clear();
    f.txtGameName->clear();
    f.txtGameStartup->clear();
    f.txtGameSize->clear();
    selectDvd(f);
    f.cmbOptical->setCurrentIndex(-1);
}
