#include "jobs/JobList.h"

#include "shell/frmMain.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {
constexpr int kResultColumn = 0;
constexpr int kTaskColumn = 1;
} // namespace

JobList::JobList(frmMain& main) : f(main) {
    connect(f.cmdRemove, &QPushButton::clicked, this, &JobList::cmdRemove_Click);
    connect(f.cmdClear, &QPushButton::clicked, this, &JobList::cmdClear_Click);
    connect(f.lstJob, &QTreeWidget::itemClicked, this, &JobList::lstJob_Click);
}

void JobList::AddJob(const QString& Task, const QString& Source, const QString& Destination,
                     const QString& Name, const QString& Startup, const QString& Type,
                     const QString& Flags) {
    auto* item = new QTreeWidgetItem(QStringList{QStringLiteral("Pending"), Task, Source,
                                                 Destination, Name, Startup, Type, Flags});
    f.lstJob->addTopLevelItem(item);
}

void JobList::EnableJobButtons() {
    f.cmdStart->setEnabled(true);
    f.cmdRemove->setEnabled(true);
    f.cmdClear->setEnabled(true);
}

void JobList::disableJobButtons() {
    f.cmdStart->setEnabled(false);
    f.cmdRemove->setEnabled(false);
    f.cmdClear->setEnabled(false);
}

JobRow JobList::Row(int index) const {
    JobRow row;
    const QTreeWidgetItem* item = f.lstJob->topLevelItem(index - 1);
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
    return f.lstJob->topLevelItemCount();
}

void JobList::SetResult(int index, const QString& result) {
    if (QTreeWidgetItem* item = f.lstJob->topLevelItem(index - 1)) {
        item->setText(kResultColumn, result);
    }
}

void JobList::SelectRow(int index) {
    if (QTreeWidgetItem* item = f.lstJob->topLevelItem(index - 1)) {
        f.lstJob->setCurrentItem(item);
        item->setSelected(true);
    }
}

QString JobList::SelectedTask() const {
    const QTreeWidgetItem* item = f.lstJob->currentItem();
    return item && item->isSelected() ? item->text(kTaskColumn) : QString();
}

void JobList::cmdRemove_Click() {
    // The current item can linger without its highlight (after a click into empty space, say);
    // only a highlighted row is what the user sees as chosen.
    QTreeWidgetItem* item = f.lstJob->currentItem();
    if (item && item->isSelected()) {
        delete item;
    }
    if (Count() == 0) {
        disableJobButtons();
    }
}

void JobList::cmdClear_Click() {
    f.lstJob->clear();
    disableJobButtons();
}

void JobList::lstJob_Click() {}
