#pragma once
#include "devices/NbdExportList.h"

#include <QDialog>
#include <optional>

class QListWidget;
class QPushButton;

// Asks which of a server's exports to attach when it offers several and the address names none.
class frmChooseExport : public QDialog {
    Q_OBJECT
public:
    frmChooseExport(QWidget* parent, const QString& server, const QList<devices::NbdExport>& list);

    // Opens window-modal and returns the chosen export's name once closed; nullopt on Cancel.
    static std::optional<QString> Choose(QWidget* parent, const QString& server,
                                         const QList<devices::NbdExport>& list);

    QListWidget* lstExports = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    QList<devices::NbdExport> exports;
};
