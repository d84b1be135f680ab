#include "interpret/TocParser.h"
#include "interpret/apply/Interpreter.h"
#include "panels/GameListModel.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/ToolGeneration.h"
#include "tool/modMain.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

namespace {
int clampToInt(qint64 value) {
    return static_cast<int>(
        qBound<qint64>(0, value, static_cast<qint64>(std::numeric_limits<int>::max())));
}
} // namespace

void ApplyToc(frmMain& f, const QString& wholeOutput) {
    ModMain& m = modMain();
    const interpret::TocResult result = interpret::ParseToc(wholeOutput);
    switch (result.kind) {
    case interpret::TocResult::Kind::ConnectionFailed:
        ShowMessage(&f, MsgIcon::Critical,
                    QStringLiteral("The PS2 console could not be found at the IP address entered. "
                                   "Make sure that the console has hdld_svr.elf running and the IP "
                                   "address is configured properly in IPCONFIG.DAT."));
        m.AwaitingToc = false;
        return;
    case interpret::TocResult::Kind::NotPs2Hdd:
        ShowMessage(&f, MsgIcon::Warning, QStringLiteral("This drive is not a PlayStation 2 HDD."));
        m.AwaitingToc = false;
        return;
    case interpret::TocResult::Kind::Listing:
        break;
    }
    if (result.games.isEmpty() && !result.hasSpace) {
        // Not a table of contents at all (garbage, an unknown error): keep what is shown.
        m.AwaitingToc = false;
        return;
    }
    f.prgDiskSpace->setValue(0);
    f.lblDiskSpace->setText(QString());
    f.Games->Clear();
    if (!result.games.isEmpty()) {
        f.cmdBackupPC->setEnabled(true);
        f.cmdBackupPS2->setEnabled(true);
        // Current and 2013-2020 builds have no delete command.
        f.cmdDelete->setEnabled(toolGeneration().Capabilities().deleteAvailable());
        // A local copy needs a second disk besides the one the games are read from.
        const int disks = f.cmbHD->count();
        f.cmdBackupHDD->setEnabled(f.optLAN->isChecked() ? disks >= 1 : disks >= 2);
        f.Games->SetGames(result.games);
    }
    if (result.hasSpace) {
        f.cmdAddGame->setEnabled(true);
        // A zero range would turn the bar into a busy indicator that animates for ever.
        f.prgDiskSpace->setMaximum(qMax(1, clampToInt(result.totalMb)));
        f.prgDiskSpace->setValue(clampToInt(result.usedMb));
        f.lblDiskSpace->setText(result.spaceLabel);
    }
    m.AwaitingToc = false;
}
