/*
 * Turns the chosen optical drive and a file name picked by the user into a queued "Make ISO" job;
 * nothing is dumped here, and every early return leaves the queue as it was.
 */
#include "panels/MakeIsoPanel.h"

#include "jobs/JobList.h"
#include "tool/ConnectionState.h"
#include "devices/DriveEntry.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

MakeIsoPanel::MakeIsoPanel(frmMain& main, JobList& jobs, ConnectionState& connection)
    : QObject(&main), f(main), queue(jobs), connection(connection) {
    connect(f.cmdMakeISO, &QPushButton::clicked, this, &MakeIsoPanel::cmdMakeISO_Click);
}

void MakeIsoPanel::cmdMakeISO_Click() {
    if (!connection.CheckTool()) {
        return;
    }
    // Adding an install forgets the drive but leaves this button enabled; a job without a drive
    // would send "dump" a broken command.
    if (f.cmbOptical->currentIndex() < 0) {
        ShowMessage(
            &f, MsgIcon::Warning,
            QStringLiteral("Please select an optical drive with a PS2 game cd\\dvd in it."));
        return;
    }
    FileDialogRequest request;
    // The same types as InstallPanel::ImageFilter offers, but without CHD.
    request.filter = QStringLiteral(
        "ISO Files (*.iso)|*.iso|CUE Files (*.cue)|*.cue|Nero Burning Image (*.nrg)|*.nrg|"
        "RecordNow! Global Image (*.gi)|*.gi|Sony CD/DVD Generator's Intermediate (*.iml)|*.iml|");
    request.defaultExtension = QStringLiteral("*.iso");
    request.initialDirectory = ReadSettingPath(QStringLiteral("DefaultISO"));
    // A game name "Foo" proposes "Foo.iso"; an empty name field leaves just ".iso".
    request.proposedName = f.txtGameName->text() + QStringLiteral(".iso");
    const std::optional<QString> chosen = ChooseNewFile(&f, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // Same argument order as an install job: the drive's device path is the source and the new
    // file the destination. Name, startup file, type and flags stay empty.
    queue.AddJob(QStringLiteral("Make ISO"),
                 devices::DevicePathOfEntry(f.cmbOptical->currentText()), *chosen, QString(),
                 QString(), QString(), QString());
    queue.EnableJobButtons();
}
