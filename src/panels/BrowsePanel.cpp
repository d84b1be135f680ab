/*
 * Serves the buttons of the game list: copies become queued jobs, while delete runs the tool at
 * once and edit opens a dialog. The copy commands take their titles from gamesToCopy, ask for a
 * destination and add one job per game with sourceDevice as its source. The browse frame may be
 * built later than this object, so its buttons are connected in connectFrame through a hook,
 * whereas the disk menu is connected straight away. Rows in the view differ from positions in the
 * game list, so each lookup goes through GameRow.
 */
#include "panels/BrowsePanel.h"

#include "devices/DriveEntry.h"
#include "interpret/TextRules.h"
#include "jobs/JobList.h"
#include "net/PingConsole.h"
#include "panels/frmEditGame.h"
#include "shell/Dialogs.h"
#include "shell/GameListModel.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "tool/ConnectionState.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSet>
#include <QTreeView>
#include <algorithm>

BrowsePanel::BrowsePanel(frmMain& main, ToolSession& tool, JobList& jobs,
                         ConnectionState& connection)
    : QObject(&main), f(main), tool(tool), queue(jobs), connection(connection) {
    // The capabilities reach a frame that is built later through its hook.
    connect(&toolGeneration(), &ToolGeneration::Known, this, &BrowsePanel::ShowToolCapabilities);
    // Button connections wait for the frame, because connectFrame needs its widgets. The menu
    // actions below belong to the window and need no such wait.
    f.WhenBrowseBuilt(this, [this] { connectFrame(); });
    for (int i = 0; i < frmMain::kHddMenuCount; ++i) {
        connect(f.mnuHDD[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { mnuHDD_Click(i); });
    }
}

void BrowsePanel::connectFrame() {
    connect(f.cmdBackupPC(), &QPushButton::clicked, this, &BrowsePanel::cmdBackupPC_Click);
    connect(f.cmdBackupPS2(), &QPushButton::clicked, this, &BrowsePanel::cmdBackupPS2_Click);
    connect(f.cmdBackupHDD(), &QPushButton::clicked, this, &BrowsePanel::cmdBackupHDD_Click);
    connect(f.cmdDelete(), &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdDelete_Click(); }); });
    connect(f.cmdEditGame(), &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdEditGame_Click(); }); });
    // Edit acts on one game: exactly one highlighted row, whatever changed the highlight.
    const auto oneSelected = [this] {
        f.cmdEditGame()->setEnabled(f.lstHD()->selectionModel()->selectedRows(0).size() == 1);
    };
    connect(f.lstHD()->selectionModel(), &QItemSelectionModel::selectionChanged, this, oneSelected);
    // A model reset clears the selection without emitting selectionChanged, so without this
    // connection Edit could stay enabled after the list was refilled.
    connect(f.GamesShown(), &QAbstractItemModel::modelReset, this, oneSelected);
    connect(f.GamesShown(), &QAbstractItemModel::layoutChanged, this, oneSelected);
    // Known may have been emitted before the frame existed, when ShowToolCapabilities returned
    // without effect; this call catches up.
    ShowToolCapabilities(toolGeneration().Capabilities());
}

QString BrowsePanel::ProposedImageName(const QString& title) {
    // A Linux file name cannot hold "/", so the proposal starts after either separator.
    const qsizetype cut =
        qMax(title.lastIndexOf(QLatin1Char('\\')), title.lastIndexOf(QLatin1Char('/')));
    // With no separator cut is -1 and mid(0) keeps the whole title. For "Demo/Part 2" cut is 4,
    // which gives "Part 2.iso".
    return title.mid(cut + 1) + QStringLiteral(".iso");
}

std::optional<QString> BrowsePanel::currentTitle() const {
    const QModelIndex current = f.lstHD()->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return f.Games->Game(f.GamesShown()->GameRow(current.row())).title;
}

// The current row can lose its highlight, for instance by a Ctrl-click, and still be current; this
// variant then returns nothing where currentTitle still names the game.
std::optional<QString> BrowsePanel::highlightedTitle() const {
    const QModelIndex current = f.lstHD()->currentIndex();
    if (!current.isValid() || !f.lstHD()->selectionModel()->isRowSelected(current.row())) {
        return std::nullopt;
    }
    return currentTitle();
}

QString BrowsePanel::sourceDevice() const {
    return connection.CurrentTarget();
}

QStringList BrowsePanel::highlightedTitles() const {
    QModelIndexList rows = f.lstHD()->selectionModel()->selectedRows(0);
    // selectedRows promises no order. Sorting by view row makes jobs and messages follow the
    // screen: rows picked as 5, 2, 3 come out as 2, 3, 5.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList titles;
    for (const QModelIndex& row : rows) {
        titles << f.Games->Game(f.GamesShown()->GameRow(row.row())).title;
    }
    return titles;
}

// An empty list means there is nothing to copy; the callers test for it before they ask for a
// destination or queue anything.
QStringList BrowsePanel::gamesToCopy() const {
    const QStringList several = highlightedTitles();
    if (several.size() > 1) {
        return several;
    }
    // One game: the Part's rule, the current row and only when it is highlighted.
    const std::optional<QString> one = highlightedTitle();
    return one ? QStringList{*one} : QStringList{};
}

void BrowsePanel::cmdBackupPC_Click() {
    const QStringList games = gamesToCopy();
    if (games.isEmpty()) {
        return;
    }
    // Several games need a folder, with file names made from their titles; a single game gets a
    // save dialog where the proposed name can be changed.
    if (games.size() > 1) {
        copySeveralToPc(games);
        return;
    }
    const QString title = games.first();
    FileDialogRequest request;
    request.filter = QStringLiteral("ISO Files (*.iso)|*.iso|All Files (*.*)|*.*|");
    request.defaultExtension = QStringLiteral("iso");
    request.initialDirectory = ReadSettingPath(QStringLiteral("DefaultISO"));
    request.proposedName = ProposedImageName(title);
    const std::optional<QString> chosen = ChooseNewFile(&f, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    queue.EnableJobButtons();
    queue.AddJob(QStringLiteral("Copy to PC"), sourceDevice(), *chosen, title, QString(), QString(),
                 QString());
}

void BrowsePanel::copySeveralToPc(const QStringList& titles) {
    const std::optional<QString> chosen = dialogs().PickFolder(
        &f, QStringLiteral("Choose the folder to copy the selected games to"));
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    QString folder = *chosen;
    // The separator is added only when absent, so choosing "/" gives "/name.iso" and not
    // "//name.iso". The paths are compared as plain text with queued destinations below, so their
    // form matters.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    // A file that is there already, or that a queued copy will write, would end that job with
    // "File exists": it is named now instead of failing in the night.
    QSet<QString> taken;
    for (const JobRow& row : queue.Rows()) {
        if (row.task == QLatin1String("Copy to PC")) {
            taken.insert(row.destination);
        }
    }
    QStringList existing;
    int queued = 0;
    for (const QString& title : titles) {
        const QString name = ProposedImageName(title);
        const QString path = folder + name;
        // exists follows links and is false for one whose target is gone; the isSymLink test
        // catches that case, where the name is taken all the same.
        if (taken.contains(path) || QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            existing << name;
            continue;
        }
        // Titles of this batch can collide too: "A/X" and "B/X" both become "X.iso". The first is
        // queued, and the second finds the path taken and is reported.
        taken.insert(path);
        queue.AddJob(QStringLiteral("Copy to PC"), sourceDevice(), path, title, QString(),
                     QString(), QString());
        ++queued;
    }
    if (queued > 0) {
        queue.EnableJobButtons();
    }
    if (!existing.isEmpty()) {
        const QString count = existing.size() == 1
                                  ? QStringLiteral("1 file already exists")
                                  : QString::number(existing.size()) +
                                        QStringLiteral(" files already exist");
        ShowMessage(&f, MsgIcon::Warning,
                    count + QStringLiteral(" in ") + *chosen +
                        QStringLiteral(" and will not be queued:\r\n\r\n") +
                        existing.join(QStringLiteral("\r\n")));
    }
}

void BrowsePanel::cmdBackupPS2_Click() {
    const QStringList games = gamesToCopy();
    if (games.isEmpty()) {
        return;
    }
    const std::optional<QString> entry = dialogs().InputText(
        &f,
        QStringLiteral("Please enter the IP address of the PS2 console to copy the selected "
                       "game to."),
        QStringLiteral("Destination IP Address"), QString());
    // No value means the dialog was cancelled; a blank entry is treated the same way below,
    // without a message.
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
    // Tested once before the loop, so an address that fails leaves the queue untouched instead of
    // adding a job per game.
    if (PingConsole(*entry) == -1) {
        ShowMessage(&f, MsgIcon::Warning, ConnectionState::ConsoleNotFoundText(*entry));
        return;
    }
    queue.EnableJobButtons();
    for (const QString& title : games) {
        queue.AddJob(QStringLiteral("Copy to PS2"), sourceDevice(), *entry, title, QString(),
                     QString(), QString());
    }
}

void BrowsePanel::cmdBackupHDD_Click() {
    // The menu opens at the button's lower left corner. popup returns at once; the choice arrives
    // later through the triggered signal in mnuHDD_Click, which reads the highlighted games at
    // that moment.
    f.mnuBackup->popup(f.cmdBackupHDD()->mapToGlobal(QPoint(0, f.cmdBackupHDD()->height())));
}

void BrowsePanel::mnuHDD_Click(int index) {
    const QStringList games = gamesToCopy();
    if (games.isEmpty() || index < 0 || index >= frmMain::kHddMenuCount) {
        return;
    }
    // The menu text, written by DriveQueryApplier from the disk's entry, is the source of the
    // device path here. A change to that text would change the copy's destination.
    const QString destination =
        devices::DevicePathOfEntry(f.mnuHDD[static_cast<std::size_t>(index)]->text());
    queue.EnableJobButtons();
    for (const QString& title : games) {
        queue.AddJob(QStringLiteral("Copy to HDD"), sourceDevice(), destination, title, QString(),
                     QString(), QString());
    }
}

void BrowsePanel::ShowToolCapabilities(const ToolCapabilities& capabilities) {
    if (!f.BrowseBuilt()) {
        return;
    }
    // Only the tooltip is restored when delete exists. Enabling the button is left to TocApplier,
    // which does so when a listing has games; enabling it here could offer delete on an empty
    // list.
    if (capabilities.deleteAvailable()) {
        f.cmdDelete()->setToolTip(frmMain::kDeleteToolTip);
        return;
    }
    f.cmdDelete()->setEnabled(false);
    f.cmdDelete()->setToolTip(QStringLiteral("This hdl_dump has no delete command."));
}

void BrowsePanel::cmdDelete_Click() {
    // The tool may have been replaced since the list was read.
    if (!toolGeneration().AwaitCapabilities().deleteAvailable()) {
        return;
    }
    QStringList games = highlightedTitles();
    if (games.size() < 2) {
        const std::optional<QString> game = currentTitle();
        if (!game) {
            return;
        }
        games = QStringList{*game};
    }
    const QString question =
        games.size() == 1
            ? QStringLiteral("Are you sure you would like to permanently delete this game?")
            : QStringLiteral("Are you sure you would like to permanently delete these %1 games?")
                  .arg(games.size());
    const MsgAnswer answer =
        ShowMessage(&f, MsgIcon::Warning,
                    question + QStringLiteral("\r\n\r\n") + games.join(QStringLiteral("\r\n")),
                    MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes) {
        return;
    }
    // The titles were copied out of the model before the question, so the loop does not depend on
    // rows or highlights that may change meanwhile. Each game takes its own command, with device
    // and title quoted where they hold spaces so that each stays one argument.
    for (const QString& title : games) {
        tool.HDL_Command(QStringLiteral("delete ") + QuoteIfSpaced(sourceDevice()) +
                         QLatin1Char(' ') + QuoteIfSpaced(title));
    }
    WaitWithEvents(0.5);
    // One refresh after the last delete rereads the list, instead of one per game.
    connection.RefreshListing();
}

void BrowsePanel::cmdEditGame_Click() {
    const QModelIndexList rows = f.lstHD()->selectionModel()->selectedRows(0);
    // The count is checked again here rather than relying on the button's state, since
    // rows.first() needs a row to exist.
    if (rows.size() != 1) {
        return;
    }
    // The dialog receives the whole game list plus a position in it, so the view row must be
    // translated first; with a sorted view the two can differ.
    const int gameRow = f.GamesShown()->GameRow(rows.first().row());
    auto* dialog = new frmEditGame(f, tool, connection, f.Games->Games(), gameRow, sourceDevice(),
                                   toolGeneration().AwaitCapabilities().generation);
    dialog->open();
}
