#include "panels/BrowsePanel.h"

#include "interpret/TextRules.h"
#include "jobs/JobList.h"
#include "jobs/QuoteIfSpaced.h"
#include "net/PingConsole.h"
#include "panels/ConnectionPanel.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "tool/ToolInvocation.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

BrowsePanel::BrowsePanel(frmMain& main) : QObject(&main), f(main) {
    connect(f.cmdBackupPC, &QPushButton::clicked, this, &BrowsePanel::cmdBackupPC_Click);
    connect(f.cmdBackupPS2, &QPushButton::clicked, this, &BrowsePanel::cmdBackupPS2_Click);
    connect(f.cmdBackupHDD, &QPushButton::clicked, this, &BrowsePanel::cmdBackupHDD_Click);
    connect(f.cmdDelete, &QPushButton::clicked, this, &BrowsePanel::cmdDelete_Click);
    for (int i = 0; i < frmMain::kHddMenuCount; ++i) {
        connect(f.mnuHDD[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { mnuHDD_Click(i); });
    }
}

QString BrowsePanel::ProposedImageName(const QString& title) {
    // A Linux file name cannot hold "/", so the proposal starts after either separator.
    const qsizetype cut =
        qMax(title.lastIndexOf(QLatin1Char('\\')), title.lastIndexOf(QLatin1Char('/')));
    return title.mid(cut + 1) + QStringLiteral(".iso");
}

QTreeWidgetItem* BrowsePanel::highlightedGame() const {
    QTreeWidgetItem* current = f.lstHD->currentItem();
    return current && current->isSelected() ? current : nullptr;
}

QString BrowsePanel::sourceDevice() const {
    return f.optLAN->isChecked() ? f.txtIP->text()
                                 : ConnectionPanel::DeviceName(f.cmbHD->currentText());
}

void BrowsePanel::cmdBackupPC_Click() {
    const QTreeWidgetItem* game = highlightedGame();
    if (!game) {
        return;
    }
    const QString title = game->text(0);
    FileDialogRequest request;
    request.filter = QStringLiteral("ISO Files (*.iso)|*.iso|All Files (*.*)|*.*|");
    request.defaultExtension = QStringLiteral("iso");
    request.initialDirectory = ReadSetting(QStringLiteral("DefaultISO"));
    request.proposedName = ProposedImageName(title);
    const std::optional<QString> chosen = dialogs().SaveFile(&f, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    f.Jobs->EnableJobButtons();
    f.Jobs->AddJob(QStringLiteral("Copy to PC"), sourceDevice(), *chosen, title, QString(),
                   QString(), QString());
}

void BrowsePanel::cmdBackupPS2_Click() {
    const QTreeWidgetItem* game = highlightedGame();
    if (!game) {
        return;
    }
    const QString title = game->text(0);
    const std::optional<QString> entry = dialogs().InputText(
        &f,
        QStringLiteral("Please enter the IP address of the PS2 console to copy the selected "
                       "game to."),
        QStringLiteral("Destination IP Address"), QString());
    if (!entry) {
        return;
    }
    const QString trimmed = interpret::TrimBlanks(*entry);
    if (trimmed.isEmpty()) {
        return;
    }
    // In local mode the hidden address field still holds the last console typed.
    if (trimmed == f.txtIP->text()) {
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("The address you entered matches the source PS2 address. Try "
                                   "again."));
        return;
    }
    if (PingConsole(*entry) == -1) {
        ShowMessage(&f, MsgIcon::Warning, ConnectionPanel::ConsoleNotFoundText(*entry));
        return;
    }
    f.Jobs->EnableJobButtons();
    f.Jobs->AddJob(QStringLiteral("Copy to PS2"), sourceDevice(), *entry, title, QString(),
                   QString(), QString());
}

void BrowsePanel::cmdBackupHDD_Click() {
    f.mnuBackup->popup(f.cmdBackupHDD->mapToGlobal(QPoint(0, f.cmdBackupHDD->height())));
}

void BrowsePanel::mnuHDD_Click(int index) {
    const QTreeWidgetItem* game = highlightedGame();
    if (!game || index < 0 || index >= frmMain::kHddMenuCount) {
        return;
    }
    const QString title = game->text(0);
    const QString destination =
        ConnectionPanel::DeviceName(f.mnuHDD[static_cast<std::size_t>(index)]->text());
    f.Jobs->EnableJobButtons();
    f.Jobs->AddJob(QStringLiteral("Copy to HDD"), sourceDevice(), destination, title, QString(),
                   QString(), QString());
}

void BrowsePanel::cmdDelete_Click() {
    const QTreeWidgetItem* game = f.lstHD->currentItem();
    if (!game) {
        return;
    }
    const QString title = game->text(0);
    const MsgAnswer answer = ShowMessage(
        &f, MsgIcon::Warning,
        QStringLiteral("Are you sure you would like to permanently delete this game?\r\n\r\n") +
            title,
        MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes) {
        return;
    }
    f.Tool->HDL_Command(QStringLiteral("delete ") + QuoteIfSpaced(sourceDevice()) +
                        QLatin1Char(' ') + QuoteIfSpaced(title));
    WaitWithEvents(0.5);
    f.Connection->cmdAttach_Click();
}
