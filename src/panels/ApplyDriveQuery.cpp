/*
 * Turns one parsed drive query into widget entries, with two flags in modMain deciding which half
 * applies: the hard-disk flag fills the combo box and the copy menu, the optical flag the optical
 * list. Both flags are down on return, so a later query adds nothing until one is raised again.
 * The result is true only when the user was warned that no game disc was found.
 */
#include "panels/ApplyDriveQuery.h"

#include "interpret/QueryParser.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/modMain.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>

bool DriveQueryApplier::ShowDriveLists(const interpret::QueryResult& result) {
    ModMain& m = modMain();
    for (QAction* entry : f.mnuHDD) {
        entry->setText(QString());
    }
    if (m.AwaitingHddQuery) {
        int listed = 0;
        for (const QString& entry : result.ps2Disks) {
            f.cmbHD->addItem(entry);
            f.cmbHD->setCurrentIndex(0);
            // kHddMenuCount bounds the menu, not the combo box: disks beyond it appear in cmbHD
            // alone. listed is both the next free menu slot and the number filled.
            if (listed < frmMain::kHddMenuCount) {
                QAction* menuEntry = f.mnuHDD[static_cast<std::size_t>(listed)];
                menuEntry->setText(entry);
                menuEntry->setVisible(true);
                menuEntry->setEnabled(true);
                ++listed;
            }
            // The source disk of a local copy is never offered as its destination.
            if (f.optLocal->isChecked()) {
                f.mnuHDD[0]->setEnabled(false);
            }
            for (QAction* menuEntry : f.mnuHDD) {
                if (menuEntry->text().isEmpty()) {
                    menuEntry->setVisible(false);
                }
            }
        }
    }
    if (m.AwaitingOpticalQuery) {
        for (const QString& entry : result.opticalDrives) {
            f.cmbOptical->addItem(entry);
        }
    }
    m.AwaitingHddQuery = false;
    if (m.AwaitingOpticalQuery) {
        if (f.optOptical->isChecked() && f.cmbOptical->count() == 0) {
            f.optISO->setChecked(true);
            m.AwaitingOpticalQuery = false;
            ShowMessage(&f, MsgIcon::Warning,
                        QStringLiteral("There were no game disks found in any of your optical "
                                       "drives."));
            return true;
        }
        m.AwaitingOpticalQuery = false;
    }
    return false;
}
