/*
 * Shows a server's exports in a list and hands back the name of the one picked. The list is filled
 * in the order of the dialog's own copy of the exports, so a list row is also the index into that
 * copy. Choose waits in a local event loop and reads result and row afterwards, while the dialog
 * is still alive on its stack.
 */
#include "panels/frmChooseExport.h"

#include "shell/Dialogs.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmChooseExport::frmChooseExport(QWidget* parent, const QString& server,
                                 const QList<devices::NbdExport>& list)
    : QDialog(parent), exports(list) {
    setObjectName(QStringLiteral("frmChooseExport"));
    setWindowTitle(ProgramTitle());
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("The NBD server at ") + server +
                                  QStringLiteral(" offers several disks. Choose the one to open:"),
                              this);
    prompt->setObjectName(QStringLiteral("lblChooseExport"));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    lstExports = new QListWidget(this);
    lstExports->setObjectName(QStringLiteral("lstExports"));
    for (const devices::NbdExport& entry : exports) {
        lstExports->addItem(devices::NbdExportCaption(entry));
    }
    lstExports->setCurrentRow(0);
    layout->addWidget(lstExports);
    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("&Open"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstExports, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(lstExports, &QListWidget::currentRowChanged, this,
            [this](int row) { cmdOK->setEnabled(row >= 0); });
}

std::optional<QString> frmChooseExport::Choose(QWidget* parent, const QString& server,
                                               const QList<devices::NbdExport>& list) {
    frmChooseExport dialog(parent, server, list);
    // Window-modal and opened with open(): the program's other windows go on meanwhile.
    dialog.setWindowModality(Qt::WindowModal);
    QEventLoop loop;
    // Connected before open(), so that accepting and rejecting both end the loop below.
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.open();
    loop.exec();
    const int row = dialog.lstExports->currentRow();
    // Row -1 means that no entry is current, and then even an accepted dialog gives nullopt. An
    // export with an empty name still comes back as a value, which tells it from Cancel.
    if (dialog.result() != QDialog::Accepted || row < 0 || row >= dialog.exports.size()) {
        return std::nullopt;
    }
    return dialog.exports.at(row).name;
}
