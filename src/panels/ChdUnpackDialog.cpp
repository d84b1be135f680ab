/*
 * Runs chd::ChdUnpack under a progress dialog, either one made here or one that a batch already
 * shows. Both entry points set the label and go through run(), which ties the dialog's Cancel to
 * the unpack, records the dialog as the current one and hands back the result.
 */
#include "panels/ChdUnpackDialog.h"

#include "jobs/ChdImages.h"
#include "shell/Dialogs.h"

#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

namespace ChdUnpackDialog {

namespace {

// A QPointer, so it turns null by itself if the dialog is destroyed while recorded here.
QPointer<QProgressDialog>& current() {
    static QPointer<QProgressDialog> dialog;
    return dialog;
}

QString label(const QString& chdPath) {
    return QStringLiteral("Unpacking %1...").arg(QFileInfo(chdPath).fileName());
}

chd::UnpackResult run(QProgressDialog* dialog, const QString& chdPath, bool ownBar) {
    chd::ChdUnpack unpack;
    const QMetaObject::Connection cancel =
        QObject::connect(dialog, &QProgressDialog::canceled, &unpack, &chd::ChdUnpack::Cancel);
    if (ownBar) {
        QObject::connect(&unpack, &chd::ChdUnpack::Progress, dialog, [dialog](double percent) {
            if (percent < 0) {
                // A negative percentage means no figure is known; Qt draws the range 0 to 0 as a
                // busy bar.
                dialog->setRange(0, 0);
            } else {
                dialog->setRange(0, 100);
                dialog->setValue(static_cast<int>(percent));
            }
        });
    }
    current() = dialog;
    chd::UnpackResult result = unpack.Run(chdPath, ChdUnpackFolder());
    current() = nullptr;
    QObject::disconnect(cancel);
    return result;
}

} // namespace

chd::UnpackResult Unpack(QWidget* parent, const QString& chdPath) {
    auto* dialog = new QProgressDialog(label(chdPath), QStringLiteral("Cancel"), 0, 0, parent);
    dialog->setObjectName(QStringLiteral("dlgUnpack"));
    dialog->setWindowTitle(ProgramTitle());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // With its defaults the dialog would reset and hide itself on reaching 100, while the unpack
    // may still be finishing.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->open();
    const chd::UnpackResult result = run(dialog, chdPath, true);
    dialog->close();
    dialog->deleteLater();
    return result;
}

chd::UnpackResult UnpackUnder(QProgressDialog* dialog, const QString& chdPath) {
    dialog->setLabelText(label(chdPath));
    return run(dialog, chdPath, false);
}

QProgressDialog* Current() { return current(); }

} // namespace ChdUnpackDialog
