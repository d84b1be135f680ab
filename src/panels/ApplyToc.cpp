#include "panels/ApplyToc.h"

#include "interpret/TocParser.h"
#include "shell/GameListModel.h"
#include "shell/frmMain.h"
#include "tool/ToolGeneration.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

void TocApplier::ClearListing() {
    f.Games->Clear();
    f.prgDiskSpace->setValue(0);
    f.lblDiskSpace->setText(QString());
    f.cmdAddGame->setEnabled(false);
    // The address typed at start clears the listing too; a browse frame not built yet has its
    // buttons off already, and is left unbuilt.
    if (f.BrowseBuilt()) {
        for (QPushButton* b :
             {f.cmdBackupPC(), f.cmdBackupPS2(), f.cmdBackupHDD(), f.cmdDelete()}) {
            b->setEnabled(false);
        }
    }
}

void TocApplier::ShowListing(const interpret::TocResult& result) {
    f.prgDiskSpace->setValue(0);
    f.lblDiskSpace->setText(QString());
    f.Games->Clear();
    if (!result.games.isEmpty()) {
        f.cmdBackupPC()->setEnabled(true);
        f.cmdBackupPS2()->setEnabled(true);
        // Current and 2013-2020 builds have no delete command.
        f.cmdDelete()->setEnabled(toolGeneration().Capabilities().deleteAvailable());
        // A local copy needs a second disk besides the one the games are read from.
        const int disks = f.cmbHD->count();
        f.cmdBackupHDD()->setEnabled(f.optLAN->isChecked() ? disks >= 1 : disks >= 2);
        f.Games->SetGames(result.games);
    }
    f.Games->SetDisk(listedOn(),
                     result.hasSpace ? qMax<qint64>(0, result.totalMb - result.usedMb) : -1);
    if (result.hasSpace) {
        f.cmdAddGame->setEnabled(true);
        // A zero range would turn the bar into a busy indicator that animates for ever.
        // The parser's scale keeps the bar's proportion on disks too large for its int range.
        f.prgDiskSpace->setMaximum(qMax(1, result.barMaximum));
        f.prgDiskSpace->setValue(result.barValue);
        f.lblDiskSpace->setText(result.spaceLabel);
    }
}
