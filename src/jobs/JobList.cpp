/*
 * Keeps the job queue in the rows of the main window's job list and mirrors it to jobs.cfg.
 * Changes to the rows reach queueChanged through the model's signals, which starts a timer whose
 * end runs SaveQueue; loading, held and savingRefused each keep a write from happening.
 * LoadSavedQueue fills the list from the file, or sets an unreadable file aside first. Rows are
 * counted from 1 in the methods, and a row that does not exist reads as empty and ignores writes.
 */
#include "jobs/JobList.h"

#include "jobs/JobQueueFile.h"
#include "shell/Dialogs.h"
#include "shell/IniFile.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

namespace {
constexpr int kResultColumn = 0;
constexpr int kTaskColumn = 1;
// The size has no column of its own: it lies under this role in the result cell, unseen by the
// user.
constexpr int kSizeRole = Qt::UserRole + 1;

QString QueueFilePath() {
    return AppDir() + QStringLiteral("jobs.cfg");
}

// The first free name of jobs.cfg.damaged, jobs.cfg.damaged.2, jobs.cfg.damaged.3, ...
QString SetAsideName(const QString& path) {
    QString name = path + QStringLiteral(".damaged");
    // exists() follows links and is false for a dangling one, so links are asked for separately;
    // otherwise a name already taken would pass as free.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) {
        name = path + QStringLiteral(".damaged.") + QString::number(n);
    }
    return name;
}
} // namespace

JobList::JobList(frmMain& main) : f(main) {
    // Changes come in bursts (a run resets every row, Add Many queues forty): one write each.
    saveTimer.setSingleShot(true);
    // Zero lets the timer fire once control is back in the event loop, after the whole burst; each
    // further start() before that only restarts it.
    saveTimer.setInterval(0);
    connect(&saveTimer, &QTimer::timeout, this, &JobList::SaveQueue);
    // Until the frame is built the queue is empty: the first job added builds it.
    f.WhenJobBuilt(this, [this] {
        connect(f.cmdRemove(), &QPushButton::clicked, this, &JobList::cmdRemove_Click);
        connect(f.cmdClear(), &QPushButton::clicked, this, &JobList::cmdClear_Click);
        connect(f.lstJob(), &QTreeWidget::itemClicked, this, &JobList::lstJob_Click);
        QAbstractItemModel* rows = f.lstJob()->model();
        connect(rows, &QAbstractItemModel::rowsInserted, this, &JobList::queueChanged);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, &JobList::queueChanged);
        connect(rows, &QAbstractItemModel::modelReset, this, &JobList::queueChanged);
        connect(rows, &QAbstractItemModel::dataChanged, this, &JobList::queueChanged);
    });
}

QTreeWidgetItem* JobList::rowItem(int index) const {
    // Index 1 is the tree's item 0. The tree answers nullptr for an index out of range, which the
    // callers check, and an unbuilt frame is not built just to look.
    return f.JobBuilt() ? f.lstJob()->topLevelItem(index - 1) : nullptr;
}

void JobList::queueChanged() {
    // Tested before held, so rows read from the file are not noted as changes either.
    if (loading) {
        return;
    }
    if (held) {
        changedWhileHeld = true;
        return;
    }
    saveTimer.start();
}

void JobList::HoldSaving(bool hold) {
    held = hold;
    // However many changes came during the hold, one write follows, and none if nothing changed.
    if (!hold && changedWhileHeld) {
        changedWhileHeld = false;
        saveTimer.start();
    }
}

void JobList::SaveQueue() {
    // A direct call writes the current state, so a save still waiting on the timer would only
    // repeat it.
    saveTimer.stop();
    if (savingRefused) {
        return;
    }
    QVector<jobs::SavedJob> kept;
    for (int index = 1; index <= Count(); ++index) {
        const JobRow row = Row(index);
        if (jobs::KeepInSavedQueue(row.result)) {
            kept.append({row, SizeKb(index)});
        }
    }
    const QString path = QueueFilePath();
    // An emptied queue must still overwrite an existing file, or the removed jobs would return at
    // the next load; without a file there is nothing to replace.
    if (kept.isEmpty() && !QFileInfo::exists(path)) {
        return;
    }
    WriteFileAtomically(path, jobs::SerializeJobQueue(kept));
}

void JobList::LoadSavedQueue() {
    const QString path = QueueFilePath();
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    // Stays empty both when the file cannot be opened and when its content cannot be parsed, so
    // both cases are set aside below.
    std::optional<QVector<jobs::SavedJob>> saved;
    if (file.open(QIODevice::ReadOnly)) {
        saved = jobs::ParseJobQueue(file.readAll());
        file.close();
    }
    if (!saved) {
        const QString aside = SetAsideName(path);
        // Once the rename succeeds jobs.cfg is free again, and later saves create a new one
        // without touching the damaged copy.
        if (QFile::rename(path, aside)) {
            ShowMessage(&f, MsgIcon::Warning,
                        QStringLiteral("The saved job list could not be read and was set aside "
                                       "as ") +
                            QFileInfo(aside).fileName() + QLatin1Char('.'));
        } else {
            // Writing the queue now would replace the only copy of what was saved.
            savingRefused = true;
            ShowMessage(&f, MsgIcon::Warning,
                        QStringLiteral("The saved job list could not be read. It is left as it "
                                       "is in ") +
                            path + QStringLiteral(", and the job list will not be saved."));
        }
        return;
    }
    // Each insertion and cell change below signals the model; the flag keeps them from writing
    // back what was just read.
    loading = true;
    for (const jobs::SavedJob& job : *saved) {
        const JobRow& r = job.row;
        AddJob(r.task, r.source, r.destination, r.name, r.startup, r.type, r.flags);
        // A job that was running when the program ended has not finished.
        const bool running = r.result == QLatin1String("Active") ||
                             r.result == QLatin1String("Unpacking...");
        // AddJob appends at the end with the result "Pending", so Count() is the index of the row
        // just added and its saved result is put in afterwards.
        SetResult(Count(), running ? QStringLiteral("Pending") : r.result);
        SetSizeKb(Count(), job.sizeKb);
    }
    loading = false;
    if (Count() > 0) {
        EnableJobButtons();
    }
}

void JobList::SetSizeKb(int index, qint64 sizeKb) {
    // Setting the data signals a change as a visible text does, so a new size is saved too.
    if (QTreeWidgetItem* item = rowItem(index)) {
        item->setData(kResultColumn, kSizeRole, sizeKb);
    }
}

qint64 JobList::SizeKb(int index) const {
    const QTreeWidgetItem* item = rowItem(index);
    // A row whose size was never set holds no value, which converts to 0.
    return item ? item->data(kResultColumn, kSizeRole).toLongLong() : 0;
}

QVector<JobRow> JobList::Rows() const {
    QVector<JobRow> rows;
    rows.reserve(Count());
    for (int index = 1; index <= Count(); ++index) {
        rows.append(Row(index));
    }
    return rows;
}

void JobList::AddJob(const QString& Task, const QString& Source, const QString& Destination,
                     const QString& Name, const QString& Startup, const QString& Type,
                     const QString& Flags) {
    // The order of these texts is the column order that Row() reads back by number; change both
    // together.
    auto* item = new QTreeWidgetItem(QStringList{QStringLiteral("Pending"), Task, Source,
                                                 Destination, Name, Startup, Type, Flags});
    f.lstJob()->addTopLevelItem(item);
}

void JobList::EnableJobButtons() {
    f.cmdStart()->setEnabled(true);
    f.cmdRemove()->setEnabled(true);
    f.cmdClear()->setEnabled(true);
}

void JobList::disableJobButtons() {
    f.cmdStart()->setEnabled(false);
    f.cmdRemove()->setEnabled(false);
    f.cmdClear()->setEnabled(false);
}

JobRow JobList::Row(int index) const {
    JobRow row;
    const QTreeWidgetItem* item = rowItem(index);
    if (!item) {
        return row;
    }
    row.result = item->text(0);
    row.task = item->text(1);
    row.source = item->text(2);
    row.destination = item->text(3);
    row.name = item->text(4);
    row.startup = item->text(5);
    row.type = item->text(6);
    row.flags = item->text(7);
    return row;
}

int JobList::Count() const {
    return f.JobBuilt() ? f.lstJob()->topLevelItemCount() : 0;
}

void JobList::SetResult(int index, const QString& result) {
    if (QTreeWidgetItem* item = rowItem(index)) {
        item->setText(kResultColumn, result);
    }
}

void JobList::SelectRow(int index) {
    if (QTreeWidgetItem* item = rowItem(index)) {
        // Made current and selected, because SelectedTask and cmdRemove_Click accept a row only
        // when it is both.
        f.lstJob()->setCurrentItem(item);
        item->setSelected(true);
    }
}

QString JobList::SelectedTask() const {
    const QTreeWidgetItem* current = f.JobBuilt() ? f.lstJob()->currentItem() : nullptr;
    return current && current->isSelected() ? current->text(kTaskColumn) : QString();
}

void JobList::cmdRemove_Click() {
    // The current item can linger without its highlight (after a click into empty space, say);
    // only a highlighted row is what the user sees as chosen.
    QTreeWidgetItem* item = f.lstJob()->currentItem();
    if (item && item->isSelected()) {
        // Deleting an item takes it out of the tree, which signals rowsRemoved and so schedules
        // the save.
        delete item;
    }
    if (Count() == 0) {
        disableJobButtons();
    }
}

void JobList::cmdClear_Click() {
    // Clearing resets the model instead of removing row by row, which is why modelReset is
    // connected as well.
    f.lstJob()->clear();
    disableJobButtons();
}

void JobList::lstJob_Click() {}
