/*
 * Drives the connection controls in three modes: a console by address, a disk from the local list,
 * or an export reached over NBD. The mode buttons swap the visible controls and drop the listed
 * games; the attach button then has the ToolSession run hdl_toc, after Interpreter::TocTarget has
 * been set to what is being listed. The NBD attachment follows the address text, so editing the
 * text or leaving the mode detaches it. Between commands, DeviceWatch and NbdConnection report
 * disks that come and go and a console that is lost.
 */
#include "panels/ConnectionPanel.h"

#include "devices/DeviceWatch.h"
#include "devices/DriveEntry.h"
#include "devices/NbdConnection.h"
#include "interpret/DriveListing.h"
#include "interpret/Interpreter.h"
#include "net/PingConsole.h"
#include "panels/CommandInputGuard.h"
#include "panels/DiskImagePanel.h"
#include "panels/frmChooseExport.h"
#include "shell/Dialogs.h"
#include "shell/GameListModel.h"
#include "shell/GuiSettings.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolResult.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kAttachWidthLan = 1215;
constexpr int kAttachWidthLocal = 2175;

void setAttachWidth(frmMain& f, int twips) {
    f.cmdAttach->resize(TwipsToPixels(twips), f.cmdAttach->height());
}

// Compares device paths instead of whole entries, so a disk is found again even if the rest of its
// entry text has changed. The -1 for "not listed" is also what setCurrentIndex takes as "nothing
// chosen".
int indexOfDevice(const QComboBox* list, const QString& path) {
    for (int i = 0; i < list->count(); ++i) {
        if (devices::DevicePathOfEntry(list->itemText(i)) == path) {
            return i;
        }
    }
    return -1;
}
} // namespace

ConnectionPanel::ConnectionPanel(frmMain& main, ToolSession& tool, Interpreter& interpreter)
    : QObject(&main), f(main), tool(tool), interpreter(interpreter) {
    connect(f.cmdAttach, &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdAttach_Click(); }); });
    connect(f.cmdShutdownPS2, &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdShutdownPS2_Click(); }); });
    // toggled fires for the button switched off as well as for the one switched on, so the mode
    // handlers act on the switch to on.
    connect(f.optLAN, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            optLAN_Click();
        }
    });
    connect(f.optLocal, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            ButtonCommand::FromUser([this] { optLocal_Click(); });
        }
    });
    connect(f.optNBD, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            ButtonCommand::FromUser([this] { optNBD_Click(); });
        } else {
            leaveNbd();
        }
    });
    connect(f.cmbHD, &QComboBox::currentIndexChanged, this, &ConnectionPanel::cmbHD_Click);
    // Only the user's choice warns; the listing selecting its first entry does not.
    connect(f.cmbHD, &QComboBox::activated, this, [this] { WarnIfNoAccess(); });
    connect(f.txtIP, &QLineEdit::textChanged, this, &ConnectionPanel::txtIP_Change);
    f.txtIP->installEventFilter(this);
    // A mode switch during a command would show its listing under the other mode.
    auto* guard = new CommandInputGuard(this);
    guard->Watch(f.optLocal);
    guard->Watch(f.optNBD);

    nbd = new devices::NbdConnection(this);
    connect(nbd, &devices::NbdConnection::Lost, this, &ConnectionPanel::NbdLost);
    // A failed command may be the first sign of a console gone: its device is read at once.
    connect(&tool, &ToolSession::ended, this, [this](const ToolResult& result) {
        // An interrupted command says nothing about the console, so it triggers no check.
        if (nbd->Attached() && !result.succeeded() && !result.interrupted) {
            nbd->CheckNow();
        }
    });

    watch = new devices::DeviceWatch(this);
    connect(watch, &devices::DeviceWatch::Changed, this, &ConnectionPanel::DevicesChanged);
    watch->Start(devices::CurrentDiscoveryRoots());
    // Lets eventFilter see the main window being shown and hidden, which turns the device watch on
    // and off.
    f.installEventFilter(this);
}

interpret::QueryResult ConnectionPanel::DiscoverDrives() {
    return interpret::DiscoverDrives();
}

QString ConnectionPanel::NoAccessText(const QString& device) {
    return QStringLiteral("You may not open ") + device +
           QStringLiteral(". Add your user to the group that owns it (ls -l ") + device +
           QStringLiteral(" shows it; often disk) and log in again, or start PS2 Deck with the "
                          "rights to open disks.");
}

// Returns true when it has warned, which tells cmdAttach_Click to stop before running the tool on
// that disk. Outside local mode, or with an entry that can be opened, it does nothing.
bool ConnectionPanel::WarnIfNoAccess() {
    if (!f.optLocal->isChecked() || !devices::IsNoAccessEntry(f.cmbHD->currentText())) {
        return false;
    }
    ShowMessage(&f, MsgIcon::Warning,
                NoAccessText(devices::DevicePathOfEntry(f.cmbHD->currentText())));
    return true;
}

void ConnectionPanel::DevicesChanged() {
    // A job run keeps the controls it froze; its closing refresh lists the disks again.
    if (modMain().JobsRunning || !f.optLocal->isChecked()) {
        return;
    }
    // Compares the whole entry, not its position. A chosen disk that moves from place 2 to place 1
    // keeps its text and its games; one that has gone leaves the text empty, and one whose entry
    // now reads differently counts as changed, so both drop the games.
    const QString before = f.cmbHD->currentText();
    queryLocalDisks(true);
    if (f.cmbHD->currentText() != before) {
        // The games shown belonged to a disk that is gone or changed.
        ResetGameState();
    }
}

bool ConnectionPanel::CheckToolPresent(frmMain& f) {
    if (FileExists(ToolPath())) {
        return true;
    }
    ShowMessage(&f, MsgIcon::Warning,
                QStringLiteral("hdl_dump was not found. Place it in the same directory as "
                               "this program and try again."));
    return false;
}

QString ConnectionPanel::DeviceName(const QString& entry) {
    return devices::DevicePathOfEntry(entry);
}

bool ConnectionPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &f && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        watch->SetActive(event->type() == QEvent::Show);
    }
    if (watched == f.txtIP && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ButtonCommand::FromUser([this] { cmdAttach_Click(); });
            // The key is used up here, so the text field does not handle it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ConnectionPanel::ResetGameState() {
    interpreter.ResetListing();
}

// Refills the disk list and then restores the selection. Say A, B and C are listed and B, at index
// 1, is chosen. If A goes, B is found again at index 0. If B goes, keepDevice leaves nothing
// chosen, while without it index 1 is kept, which is now C. Use keepDevice wherever the selection
// decides which disk is read next.
void ConnectionPanel::queryLocalDisks(bool keepDevice) {
    const int previous = f.cmbHD->currentIndex();
    // Must be read before clear(), which empties both the index and the text.
    const QString previousDevice =
        previous >= 0 ? devices::DevicePathOfEntry(f.cmbHD->currentText()) : QString();
    f.cmbHD->clear();
    modMain().AwaitingHddQuery = true;
    interpreter.ApplyDriveQuery(DiscoverDrives());
    modMain().AwaitingHddQuery = false;
    // With no earlier choice and keepDevice false, the selection stays as filling the list left
    // it; optLocal_Click relies on this to start with a disk chosen.
    if (previous < 0 || f.cmbHD->count() == 0) {
        if (keepDevice) {
            // A refresh with no disk chosen still has none chosen afterwards.
            f.cmbHD->setCurrentIndex(-1);
        }
        return;
    }
    // The same disk, wherever it is listed now; positions move when a disk comes or goes.
    const int same = indexOfDevice(f.cmbHD, previousDevice);
    if (same >= 0) {
        f.cmbHD->setCurrentIndex(same);
    } else if (keepDevice) {
        // Never read another disk than the one chosen: the user chooses again.
        f.cmbHD->setCurrentIndex(-1);
    } else if (previous < f.cmbHD->count()) {
        f.cmbHD->setCurrentIndex(previous);
    }
}

// What the commands act on in the present mode: the attached export's device, the chosen disk's
// path, or the address as typed. The NBD case gives an empty string while nbd does not exist yet.
QString ConnectionPanel::Target() const {
    if (f.optNBD->isChecked()) {
        return nbd ? NbdDevice() : QString();
    }
    return f.optLocal->isChecked() ? DeviceName(f.cmbHD->currentText()) : f.txtIP->text();
}

QString ConnectionPanel::NbdDevice() const {
    return nbd->Device();
}

void ConnectionPanel::DetachNbd() {
    nbd->Detach();
}

void ConnectionPanel::NbdLost() {
    // Let go first, so nothing of the export stays behind while the message is up.
    DetachNbd();
    ResetGameState();
    ShowMessage(&f, MsgIcon::Warning, QStringLiteral("The connection to the console was lost."));
}

void ConnectionPanel::leaveNbd() {
    DetachNbd();
}

void ConnectionPanel::showAddress(const QString& key) {
    // The field already shows this mode's address; reading the setting again would serve nothing.
    if (addressKey == key) {
        return;
    }
    // Has to change before setText, which fires txtIP_Change and so writes to the setting named by
    // addressKey. In the other order the new mode's address would overwrite the old mode's.
    addressKey = key;
    // Stored again under the same key by txtIP_Change: the other mode's text stays as it was.
    f.txtIP->setText(ReadSetting(key));
}

// Checks the tool and the address, attaches an export if none is attached, and then lists its
// games like those of a local disk. A step that fails shows its message and returns before hdl_toc
// is sent.
void ConnectionPanel::refreshNbd() {
    if (!CheckToolPresent(f)) {
        return;
    }
    const QString text = f.txtIP->text();
    if (text.trimmed().isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("Please enter the IP address of your PlayStation2."));
        return;
    }
    const devices::NbdAddress address = devices::ParseNbdAddress(text);
    if (!address.ok()) {
        ShowMessage(&f, MsgIcon::Warning, address.error);
        return;
    }
    // This method never enables the button itself, so an early return below leaves it disabled.
    f.cmdAddGame->setEnabled(false);
    // An address change detaches, so an attached export is the one this text names.
    if (!nbd->Attached()) {
        const devices::NbdSupport support = devices::CheckNbdSupport();
        if (!support.message.isEmpty()) {
            ShowMessage(&f, MsgIcon::Warning, support.message);
            return;
        }
        QString exportName = address.exportName;
        // An export named in the address is used without asking the server. Otherwise the server's
        // list decides: none ends with a message, a single one is taken, and several open the
        // chooser, where dismissing it ends the refresh without a message.
        if (!address.exportNamed) {
            const devices::NbdListing listing = devices::ListNbdExports(address);
            if (!listing.ok) {
                ShowMessage(&f, MsgIcon::Warning, listing.error);
                return;
            }
            if (listing.exports.isEmpty()) {
                ShowMessage(&f, MsgIcon::Warning,
                            QStringLiteral("The NBD server at ") +
                                devices::NbdServerText(address) +
                                QStringLiteral(" offers no disk."));
                return;
            }
            if (listing.exports.size() == 1) {
                exportName = listing.exports.front().name;
            } else {
                const std::optional<QString> chosen =
                    frmChooseExport::Choose(&f, devices::NbdServerText(address), listing.exports);
                if (!chosen) {
                    return;
                }
                exportName = *chosen;
            }
        }
        if (!nbd->Attach(address, exportName, support.method)) {
            ShowMessage(&f, MsgIcon::Warning, nbd->Error());
            return;
        }
    }
    // Renews the local disk list that "Copy to HDD" offers, the attached export among them.
    queryLocalDisks(false);
    // The flag and TocTarget must both be set before the command starts, since they describe the
    // output it is about to produce.
    modMain().AwaitingToc = true;
    const QString device = nbd->Device();
    interpreter.TocTarget = {interpret::ListingTarget::Kind::Disk, device, {}};
    tool.HDL_Command(QStringLiteral("hdl_toc ") + QuoteIfSpaced(device));
    modMain().AwaitingToc = false;
}

// Refreshes the game list in the present mode. NBD has its own path; local and LAN share the
// checks here, and each check that fails returns before hdl_toc is sent.
void ConnectionPanel::cmdAttach_Click() {
    if (f.optNBD->isChecked()) {
        refreshNbd();
        return;
    }
    const bool lan = f.optLAN->isChecked();
    if (!CheckToolPresent(f)) {
        return;
    }
    if (!lan) {
        // Reading the disks first, with keepDevice, means a chosen disk that has since gone leaves
        // the selection empty and is caught by the next check, so no other disk is read in its
        // place.
        queryLocalDisks(true);
    }
    if (!lan && f.cmbHD->currentText().isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning, QStringLiteral("No hard-drive selected."));
        return;
    }
    if (lan && f.txtIP->text().isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("Please enter the IP address of your PlayStation2."));
        return;
    }
    if (!lan && WarnIfNoAccess()) {
        return;
    }
    f.cmdAddGame->setEnabled(false);
    if (lan) {
        // Renews the local disk list that "Copy to HDD" offers.
        queryLocalDisks(false);
    }
    modMain().AwaitingToc = true;
    if (!lan) {
        const QString device = DeviceName(f.cmbHD->currentText());
        interpreter.TocTarget = images->TargetOf(device);
        // Cleared beforehand because it is read right after the command: a verdict left from an
        // earlier listing could otherwise detach a good image.
        interpreter.LastTocRow = interpret::ListingVerdict::Row::NotRun;
        tool.HDL_Command(QStringLiteral("hdl_toc ") + QuoteIfSpaced(device));
        // Applies to attached images alone; a real disk with the same verdict stays in the list
        // and stays chosen.
        if (interpreter.TocTarget.kind == interpret::ListingTarget::Kind::Image &&
            interpreter.LastTocRow == interpret::ListingVerdict::Row::NotPs2Disk) {
            // Its mark aside, the tool takes it for no PS2 disk: every command would fail on it.
            images->Detach();
            queryLocalDisks(true);
            // A listing shown of it before is no longer reachable either.
            ResetGameState();
        }
    } else {
        const QString address = f.txtIP->text();
        interpreter.TocTarget = {interpret::ListingTarget::Kind::Console, address, {}};
        // The console is tried before the tool is started, so an address that does not answer
        // gives a clear message instead of a failed command.
        if (PingConsole(address) == -1) {
            ShowMessage(&f, MsgIcon::Warning, ConsoleNotFoundText(address));
            // This return skips the reset at the end of the method, so the flag is lowered here
            // too.
            modMain().AwaitingToc = false;
            return;
        }
        tool.HDL_Command(QStringLiteral("hdl_toc ") + QuoteIfSpaced(address));
    }
    // A listing that never arrived leaves no flag behind for the next command's output.
    modMain().AwaitingToc = false;
}

void ConnectionPanel::optLAN_Click() {
    // When this changes the selection, cmbHD_Click runs and enables the menu entries of all listed
    // disks it covers, since in LAN mode none of them is the source.
    f.cmbHD->setCurrentIndex(-1);
    f.cmbHD->hide();
    f.Label6->show();
    f.txtIP->show();
    f.cmdShutdownPS2->show();
    f.cmdAttach->setText(QStringLiteral("&Refresh PS2"));
    setAttachWidth(f, kAttachWidthLan);
    // LAN and NBD store their addresses under separate keys, so switching back and forth brings
    // back each mode's own text.
    showAddress(QStringLiteral("IP"));
    ResetGameState();
}

void ConnectionPanel::optNBD_Click() {
    const devices::NbdSupport support = devices::CheckNbdSupport();
    if (!support.message.isEmpty()) {
        // Checking the LAN button runs optLAN_Click, which puts the controls back in order before
        // the message appears. optLocal_Click falls back in the same way.
        f.optLAN->setChecked(true);
        ShowMessage(&f, MsgIcon::Warning, support.message);
        return;
    }
    f.cmbHD->setCurrentIndex(-1);
    f.cmbHD->hide();
    f.Label6->show();
    f.txtIP->show();
    // The NBD server has no power-off; the LAN mode's server does.
    f.cmdShutdownPS2->hide();
    f.cmdAttach->setText(QStringLiteral("&Refresh PS2"));
    setAttachWidth(f, kAttachWidthLan);
    showAddress(QStringLiteral("NBDAddress"));
    // Needed even though txtIP_Change resets too: that slot stays silent when the new address
    // equals the text already shown.
    ResetGameState();
}

void ConnectionPanel::optLocal_Click() {
    if (!CheckToolPresent(f)) {
        f.optLAN->setChecked(true);
        return;
    }
    // The disks are read before any control is swapped, so an empty result can still fall back to
    // LAN. The other two modes clear the selection, so there is usually no earlier disk to restore
    // here.
    queryLocalDisks(false);
    if (f.cmbHD->count() == 0) {
        f.optLAN->setChecked(true);
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("No PS2 formatted HDD's were found on your system."));
        return;
    }
    f.Label6->hide();
    f.txtIP->hide();
    f.cmdShutdownPS2->hide();
    f.cmdAttach->setText(QStringLiteral("&Refresh HDD"));
    setAttachWidth(f, kAttachWidthLocal);
    ResetGameState();
    f.cmbHD->show();
}

// Keeps a disk from being offered as the destination of its own games. In local mode with index 1
// chosen out of three disks, entries 0 and 2 are enabled and entry 1 is disabled. In LAN mode the
// source is empty, so no entry is disabled.
void ConnectionPanel::cmbHD_Click() {
    const int selected = f.cmbHD->currentIndex();
    const bool local = f.optLocal->isChecked();
    // In NBD mode the games are read from the attached export: it is no destination.
    const QString source = f.optNBD->isChecked() ? NbdDevice() : QString();
    // Bounded by both the menu and the list: disks past the menu's size have no entry, and entries
    // past the end of the list are left as they are.
    for (int i = 0; i < frmMain::kHddMenuCount && i < f.cmbHD->count(); ++i) {
        // The list's selection says nothing about the source in NBD mode, so the attached export
        // is recognised by its device path.
        const bool isSource =
            local ? i == selected
                  : !source.isEmpty() && devices::DevicePathOfEntry(f.cmbHD->itemText(i)) == source;
        f.mnuHDD[static_cast<std::size_t>(i)]->setEnabled(!isSource);
    }
}

void ConnectionPanel::txtIP_Change() {
    // Runs on each change of the text, whether typed or set by showAddress, so the setting follows
    // the field without a separate save.
    WriteSetting(addressKey, f.txtIP->text());
    // The export attached belongs to the address as it was.
    if (f.optNBD->isChecked()) {
        DetachNbd();
    }
    ResetGameState();
}

void ConnectionPanel::cmdShutdownPS2_Click() {
    if (!CheckToolPresent(f)) {
        return;
    }
    const QString address = f.txtIP->text();
    if (f.optLAN->isChecked() && address.isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("Please enter the IP address of your PlayStation2."));
        return;
    }
    // Checked before anything is shown or cleared, so a console that does not answer leaves the
    // command, the output and the game list untouched.
    if (PingConsole(address) == -1) {
        ShowMessage(&f, MsgIcon::Warning, ConsoleNotFoundText(address));
        modMain().AwaitingToc = false;
        return;
    }
    // This text is for display; sendPowerOff builds the command it runs from the address field
    // itself, with quoting.
    f.txtCommand()->setText(QStringLiteral("poweroff ") + address);
    f.txtOutput()->clear();
    // The games listed were read from the console that is about to go off.
    ResetGameState();
    sendPowerOff();
}

void ConnectionPanel::sendPowerOff() {
    tool.RunDirect(QStringLiteral("poweroff ") + QuoteIfSpaced(f.txtIP->text()));
}

// Acts when the ClosePS2 setting is on and LAN mode is chosen. Unlike cmdShutdownPS2_Click it
// shows no message if the console does not answer, so closing the program is not held up by a
// dialog.
void ConnectionPanel::PowerOffAtExit() {
    if (!SettingIsOne(QStringLiteral("ClosePS2")) || !f.optLAN->isChecked()) {
        return;
    }
    if (PingConsole(f.txtIP->text()) == -1) {
        return;
    }
    // Goes through RunAtExit, not the RunDirect that the button's power-off uses.
    tool.RunAtExit(QStringLiteral("poweroff ") + QuoteIfSpaced(f.txtIP->text()));
}
