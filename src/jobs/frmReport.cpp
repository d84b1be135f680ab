/*
 * Lays out a finished text in a read-only box above two right-aligned buttons; one closes the
 * window, the other sends the box's text to the clipboard.
 */
#include "jobs/frmReport.h"

#include "shell/Controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window keeps this a separate window although it has a parent, which still deletes it if
// destroyed first.
frmReport::frmReport(const QString& title, const QString& report, QWidget* owner)
    : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(title);
    // Closing also deletes the object, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    UseWindowFont(this);

    txtReport = Named(new QPlainTextEdit(this), "txtReport");
    txtReport->setReadOnly(true);
    txtReport->setPlainText(report);
    cmdCopyReport = Named(new QPushButton(QStringLiteral("&Copy"), this), "cmdCopyReport");
    cmdCloseReport = Named(new QPushButton(QStringLiteral("C&lose"), this), "cmdCloseReport");
    connect(cmdCopyReport, &QPushButton::clicked, this, &frmReport::cmdCopyReport_Click);
    connect(cmdCloseReport, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCopyReport);
    buttons->addWidget(cmdCloseReport);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtReport);
    layout->addLayout(buttons);
    resize(480, 300);
}

void frmReport::cmdCopyReport_Click() {
    // Copies the whole text, whatever part is selected.
    QGuiApplication::clipboard()->setText(txtReport->toPlainText());
}
