#include "settings/FormatTool.h"

#include "devices/DriveEntry.h"
#include "interpret/DriveListing.h"
#include "interpret/Interpreter.h"
#include "interpret/QueryParser.h"
#include "settings/frmSettings.h"
#include "shell/Dialogs.h"
#include "tool/ConnectionState.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

namespace {
// Lists the disks into the settings window's list. The window can be unloaded by a handler
// that runs during the waits, so it is reached only through the guard afterwards.
void refresh(Interpreter& interpreter, ConnectionState& link,
             const QPointer<frmSettings>& settings) {
    if (!link.CheckTool()) {
        return;
    }
    settings->cmbHD->clear();
    ModMain& m = modMain();
    m.AwaitingFormatQuery = true;
    interpreter.ApplyFormatQuery(interpret::DiscoverDrives());
    m.AwaitingFormatQuery = false;
    if (settings) {
        settings->cmdFormat->setEnabled(settings->cmbHD->count() > 0 &&
                                        frmSettings::FormatAvailable());
    }
}
} // namespace

FormatTool::FormatTool(ToolSession& tool, Interpreter& interpreter, ConnectionState& link,
                       frmSettings& settings)
    : QObject(&settings), tool(tool), interpreter(interpreter), link(link), s(settings) {}

QString FormatTool::ConfirmationText(const QString& entry) {
    return QStringLiteral("ARE YOU SURE YOU WANT TO FORMAT THIS HARD DRIVE?\r\n\r\n") + entry +
           QStringLiteral("\r\n\r\nALL EXISTING DATA ON THIS DRIVE WILL BE LOST");
}

QString FormatTool::ConfirmationTitle() {
    return QStringLiteral("ARE YOU 100% SURE?");
}

void FormatTool::cmdRefresh_Click() {
    refresh(interpreter, link, QPointer<frmSettings>(&s));
}

void FormatTool::cmdFormat_Click() {
    // The window, and this tool with it, can be unloaded during the waits: what the steps after
    // them need is kept here.
    ToolSession& session = tool;
    Interpreter& interpret = interpreter;
    ConnectionState& connection = link;
    const QPointer<frmSettings> settings(&s);
    if (!connection.CheckTool()) {
        return;
    }
    // Where "initialize" only writes a boot record it must never run as a format.
    if (!frmSettings::FormatAvailable()) {
        settings->cmdFormat->setEnabled(false);
        return;
    }
    const int remembered = settings->cmbHD->currentIndex();
    const QString entry = settings->cmbHD->currentText();
    if (dialogs().Message(settings, MsgIcon::Critical, MsgButtons::YesNo, ConfirmationText(entry),
                          ConfirmationTitle()) != MsgAnswer::Yes) {
        return;
    }
    session.HDL_Execute(QStringLiteral("initialize ") +
                        QuoteIfSpaced(devices::DevicePathOfEntry(entry)));
    if (!settings) {
        return;
    }
    refresh(interpret, connection, settings);
    if (!settings) {
        return;
    }
    // A list that came back shorter keeps the selection as near as it can.
    const int count = settings->cmbHD->count();
    settings->cmbHD->setCurrentIndex(remembered < count ? remembered : count - 1);
}
