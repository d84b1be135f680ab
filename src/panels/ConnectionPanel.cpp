#include "panels/ConnectionPanel.h"

#include "interpret/apply/Interpreter.h"
#include "tool/QuoteIfSpaced.h"
#include "net/PingConsole.h"
#include "panels/GameListModel.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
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
#include <QSignalBlocker>

namespace {
constexpr int kAttachWidthLan = 1215;
constexpr int kAttachWidthLocal = 2175;

void setAttachWidth(frmMain& f, int twips) {
    f.cmdAttach->resize(TwipsToPixels(twips), f.cmdAttach->height());
}

// Waits for the drive query branch to take the listing; when nothing arrived the branch never
// ran, so the wait ends with the tool's result instead of hanging.
void awaitQuery(frmMain& f, bool ModMain::*flag, const QString& command) {
    modMain().*flag = true;
    if (f.Tool->HDL_Command(command) < 0) {
        modMain().*flag = false;
    }
    WaitUntil([flag] { return !(modMain().*flag); }, 0x7fffffff);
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
        if (!on) {
            return;
        }
        if (ButtonCommand::Running()) {
            // Its disk query would have to wait for the command under way: stay in LAN mode.
            const QSignalBlocker lan(f.optLAN);
            const QSignalBlocker local(f.optLocal);
            f.optLAN->setChecked(true);
            return;
        }
        ButtonCommand::FromUser([this] { optLocal_Click(); });
    });
    connect(f.cmbHD, &QComboBox::currentIndexChanged, this, &ConnectionPanel::cmbHD_Click);
    connect(f.txtIP, &QLineEdit::textChanged, this, &ConnectionPanel::txtIP_Change);
    f.txtIP->installEventFilter(this);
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
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.left(colon + 1);
}

bool ConnectionPanel::eventFilter(QObject* watched, QEvent* event) {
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

void ConnectionPanel::queryLocalDisks() {
    const int previous = f.cmbHD->currentIndex();
    f.cmbHD->clear();
    awaitQuery(f, &ModMain::AwaitingHddQuery, QStringLiteral("query"));
    if (f.cmbHD->count() > 0 && previous >= 0 && previous < f.cmbHD->count()) {
        f.cmbHD->setCurrentIndex(previous);
    }
}

void ConnectionPanel::cmdAttach_Click() {
    const bool lan = f.optLAN->isChecked();
    if (!CheckToolPresent(f)) {
        return;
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
    f.cmdAddGame->setEnabled(false);
    if (lan) {
        // Renews the local disk list that "Copy to HDD" offers.
        queryLocalDisks();
    }
    modMain().AwaitingToc = true;
    if (!lan) {
        const QString device = DeviceName(f.cmbHD->currentText());
        f.Interpret->TocTarget = {interpret::ListingTarget::Kind::Disk, device, {}};
        f.Tool->HDL_Command(QStringLiteral("hdl_toc ") + QuoteIfSpaced(device));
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
    f.cmdAttach->setText(QStringLiteral("Refresh PS2"));
    setAttachWidth(f, kAttachWidthLan);
    ResetGameState();
}

void ConnectionPanel::optLocal_Click() {
    if (!CheckToolPresent(f)) {
        f.optLAN->setChecked(true);
        return;
    }
    queryLocalDisks();
    if (f.cmbHD->count() == 0) {
        f.optLAN->setChecked(true);
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("No PS2 formatted HDD's were found on your system."));
        return;
    }
    f.Label6->hide();
    f.txtIP->hide();
    f.cmdShutdownPS2->hide();
    f.cmdAttach->setText(QStringLiteral("Refresh HDD"));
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
