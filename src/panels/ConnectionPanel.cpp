#include "panels/ConnectionPanel.h"

#include "devices/DeviceWatch.h"
#include "devices/DriveEntry.h"
#include "interpret/DriveListing.h"
#include "interpret/apply/Interpreter.h"
#include "net/PingConsole.h"
#include "panels/CommandInputGuard.h"
#include "panels/DiskImagePanel.h"
#include "panels/GameListModel.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/QuoteIfSpaced.h"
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

int indexOfDevice(const QComboBox* list, const QString& path) {
    for (int i = 0; i < list->count(); ++i) {
        if (devices::DevicePathOfEntry(list->itemText(i)) == path) {
            return i;
        }
    }
    return -1;
}
} // namespace

ConnectionPanel::ConnectionPanel(frmMain& main) : QObject(&main), f(main) {
    connect(f.cmdAttach, &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdAttach_Click(); }); });
    connect(f.cmdShutdownPS2, &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdShutdownPS2_Click(); }); });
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
    connect(f.cmbHD, &QComboBox::currentIndexChanged, this, &ConnectionPanel::cmbHD_Click);
    // Only the user's choice warns; the listing selecting its first entry does not.
    connect(f.cmbHD, &QComboBox::activated, this, [this] { WarnIfNoAccess(); });
    connect(f.txtIP, &QLineEdit::textChanged, this, &ConnectionPanel::txtIP_Change);
    f.txtIP->installEventFilter(this);
    // A mode switch during a command would show its listing under the other mode.
    (new CommandInputGuard(this))->Watch(f.optLocal);

    watch = new devices::DeviceWatch(this);
    connect(watch, &devices::DeviceWatch::Changed, this, &ConnectionPanel::DevicesChanged);
    watch->Start(devices::CurrentDiscoveryRoots());
    f.installEventFilter(this);
}

interpret::QueryResult ConnectionPanel::DiscoverDrives() {
    return interpret::QueryFromDevices(
        devices::ListBlockDevices(devices::CurrentDiscoveryRoots()));
}

QString ConnectionPanel::NoAccessText(const QString& device) {
    return QStringLiteral("You may not open ") + device +
           QStringLiteral(". Add your user to the group that owns it (ls -l ") + device +
           QStringLiteral(" shows it; often disk) and log in again, or start PS2 Deck with the "
                          "rights to open disks.");
}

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

QString ConnectionPanel::ConsoleNotFoundText(const QString& address) {
    return QStringLiteral("A PS2 console could not be found at IP address: ") + address +
           QStringLiteral("\r\n\r\nVerify the following:\r\n\r\n"
                          "1. The PS2 console is currently running hdld_svr.elf and it is fully "
                          "initialized.\r\n"
                          "2. The IP address you entered matches the IP address configured in "
                          "mc0:SYS-CONF/IPCONFIG.DAT");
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
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ConnectionPanel::ResetGameState() {
    ResetListing(f);
}

void ConnectionPanel::queryLocalDisks(bool keepDevice) {
    const int previous = f.cmbHD->currentIndex();
    const QString previousDevice =
        previous >= 0 ? devices::DevicePathOfEntry(f.cmbHD->currentText()) : QString();
    f.cmbHD->clear();
    modMain().AwaitingHddQuery = true;
    ApplyDriveQuery(f, DiscoverDrives());
    modMain().AwaitingHddQuery = false;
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

void ConnectionPanel::cmdAttach_Click() {
    const bool lan = f.optLAN->isChecked();
    if (!CheckToolPresent(f)) {
        return;
    }
    if (!lan) {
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
        f.Interpret->TocTarget = f.Images->TargetOf(device);
        f.Interpret->LastTocRow = interpret::ListingVerdict::Row::NotRun;
        f.Tool->HDL_Command(QStringLiteral("hdl_toc ") + QuoteIfSpaced(device));
        if (f.Interpret->TocTarget.kind == interpret::ListingTarget::Kind::Image &&
            f.Interpret->LastTocRow == interpret::ListingVerdict::Row::NotPs2Disk) {
            // Its mark aside, the tool takes it for no PS2 disk: every command would fail on it.
            f.Images->Detach();
            queryLocalDisks(true);
            // A listing shown of it before is no longer reachable either.
            ResetGameState();
        }
    } else {
        const QString address = f.txtIP->text();
        f.Interpret->TocTarget = {interpret::ListingTarget::Kind::Console, address, {}};
        if (PingConsole(address) == -1) {
            ShowMessage(&f, MsgIcon::Warning, ConsoleNotFoundText(address));
            modMain().AwaitingToc = false;
            return;
        }
        f.Tool->HDL_Command(QStringLiteral("hdl_toc ") + QuoteIfSpaced(address));
    }
    // A listing that never arrived leaves no flag behind for the next command's output.
    modMain().AwaitingToc = false;
}

void ConnectionPanel::optLAN_Click() {
    f.cmbHD->setCurrentIndex(-1);
    f.cmbHD->hide();
    f.Label6->show();
    f.txtIP->show();
    f.cmdShutdownPS2->show();
    f.cmdAttach->setText(QStringLiteral("&Refresh PS2"));
    setAttachWidth(f, kAttachWidthLan);
    ResetGameState();
}

void ConnectionPanel::optLocal_Click() {
    if (!CheckToolPresent(f)) {
        f.optLAN->setChecked(true);
        return;
    }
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

void ConnectionPanel::cmbHD_Click() {
    const int selected = f.cmbHD->currentIndex();
    const bool local = f.optLocal->isChecked();
    for (int i = 0; i < frmMain::kHddMenuCount && i < f.cmbHD->count(); ++i) {
        f.mnuHDD[static_cast<std::size_t>(i)]->setEnabled(!(local && i == selected));
    }
}

void ConnectionPanel::txtIP_Change() {
    WriteSetting(QStringLiteral("IP"), f.txtIP->text());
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
    if (PingConsole(address) == -1) {
        ShowMessage(&f, MsgIcon::Warning, ConsoleNotFoundText(address));
        modMain().AwaitingToc = false;
        return;
    }
    f.txtCommand->setText(QStringLiteral("poweroff ") + address);
    f.txtOutput->clear();
    ResetGameState();
    sendPowerOff();
}

void ConnectionPanel::sendPowerOff() {
    f.Tool->RunDirect(QStringLiteral("poweroff ") + QuoteIfSpaced(f.txtIP->text()));
}

void ConnectionPanel::PowerOffAtExit() {
    if (!SettingIsOne(QStringLiteral("ClosePS2")) || !f.optLAN->isChecked()) {
        return;
    }
    if (PingConsole(f.txtIP->text()) == -1) {
        return;
    }
    f.Tool->RunAtExit(QStringLiteral("poweroff ") + QuoteIfSpaced(f.txtIP->text()));
}
