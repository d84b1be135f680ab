#include "panels/ApplyDiscInfo.h"

#include "interpret/DiscInfoParser.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/modMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

bool DiscInfoApplier::ShowDiscInfo(const interpret::DiscInfoResult& result) {
    // An image file is read with no drive chosen; its errors are not about a missing disc.
    if (f.cmbOptical->currentIndex() != -1 && result.notReady) {
        f.cmbOptical->setCurrentIndex(-1);
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("There is either no disc in the drive or a PS2 game was not "
                                   "found on the disc."));
        return true;
    }
    if (!result.isResult) {
        return false;
    }
    f.txtGameStartup->setText(result.startup);
    f.txtGameName->setText(result.name);
    f.txtGameSize->setText(result.size);
    // The tool says CD or DVD for a disc; for an image it cannot tell ("?"), and the user's
    // choice stays.
    if (!result.type.isEmpty()) {
        f.cmbType->setCurrentIndex(f.cmbType->findText(result.type));
    }
    f.cmdCompat->setEnabled(true);
    if (f.optOptical->isChecked()) {
        f.cmdMakeISO->setEnabled(true);
    }
    modMain().AwaitingDiscInfo = false;
    return true;
}
