#pragma once
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The report of a finished run: what each job came to, with a button that copies it. It never
// blocks, so a power action set for the end of the run still happens while it is open.
class frmReport : public QWidget {
    Q_OBJECT
public:
    // A window titled like the main window, holding the report text.
    frmReport(const QString& title, const QString& report, QWidget* owner);

    // "Copy": puts the report on the clipboard.
    void cmdCopyReport_Click();

    QPlainTextEdit* txtReport = nullptr;
    QPushButton* cmdCopyReport = nullptr;
    QPushButton* cmdCloseReport = nullptr;
};
