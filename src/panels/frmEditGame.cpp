/*
 * Edits one installed game by comparing the controls with the listed values and sending the tool a
 * single modify command. The constructor builds the controls that suit the tool's generation and,
 * when the hidden state or a shared title calls for it, starts reading the partition table with
 * Apply disabled. readPartitions takes the hidden flag and, for a shared title, the partition id
 * from that table. cmdApply_Click then plans and runs the change, and judge turns the exit status
 * into a closed dialog with a new listing or a message.
 */
#include "panels/frmEditGame.h"

#include "interpret/PartitionTableParser.h"
#include "interpret/ToolOutputLines.h"
#include "jobs/InstallDma.h"
#include "jobs/ModifyCommand.h"
#include "shell/Controls.h"
#include "shell/Dialogs.h"
#include "shell/GameListModel.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "tool/ConnectionState.h"
#include "tool/Paths.h"
#include "tool/QuietToolRun.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolSession.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace {

// "1+3" as listed (or "0", or nothing) as one bit per mode.
int listedFlagBits(const QString& listed) {
    // Mode n sets bit n - 1, so "1+3" gives 1 + 4 = 5. "0", numbers above 8 and text that is no
    // number set no bit.
    int bits = 0;
    for (const QString& part : listed.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int mode = part.trimmed().toInt(&ok);
        if (ok && mode >= 1 && mode <= 8) {
            bits |= 1 << (mode - 1);
        }
    }
    return bits;
}

// The tool's exit codes for a modify (100 + N).
constexpr int kExitUsage = 100;
constexpr int kExitNotFound = 103;
constexpr int kExitNameTaken = 110;

// A console that never answers makes the tool give up after 10 s.
constexpr int kPartitionTableTimeoutMs = 30000;

bool CanHide(ToolBuild generation) {
    // Before the tool's generation is known nothing is taken away, as with the planner.
    return generation == ToolBuild::Current || generation == ToolBuild::NotFound;
}

} // namespace

frmEditGame::frmEditGame(frmMain& main, ToolSession& tool_, ConnectionState& connection_,
                         const QVector<interpret::TocGame>& listed, int row_,
                         const QString& target_, ToolBuild generation_)
    : QDialog(&main), f(main), tool(tool_), connection(connection_), game(listed.at(row_)),
      row(row_), listedCount(static_cast<int>(listed.size())), target(target_),
      generation(generation_), listedFlags(listedFlagBits(game.flags)) {
    // The game's own row is skipped, or it would count as its own namesake.
    for (int i = 0; i < listedCount; ++i) {
        if (i == row) {
            continue;
        }
        otherNames << listed.at(i).title;
        titleShared = titleShared || listed.at(i).title == game.title;
    }
    // The title serves as the address until readPartitions puts an id in its place. cmdApply_Click
    // takes an address still equal to a shared title as the sign that no id came.
    address = game.title;
    setObjectName(QStringLiteral("frmEditGame"));
    setWindowTitle(QStringLiteral("Edit ") + game.title);
    setWindowModality(Qt::WindowModal);
    // The dialog has to be created with new. Closing only schedules the deletion, so judge can
    // still read its members after accept().
    setAttribute(Qt::WA_DeleteOnClose);

    MakeLabel(this, "lblNewName", QStringLiteral("Name:"), 120, 150, 1200, 255);
    txtNewName = MakeTextBox(this, "txtNewName", 1380, 120, 4800, 285);
    txtNewName->setText(game.title);
    int top = 540;
    // Two columns of four rows: mode 4 has i = 3, so it lands in the right column at 3180 and in
    // the second row at 840.
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(f.mnuFlags[static_cast<std::size_t>(i)]->text(), this);
        box->setObjectName(QStringLiteral("chkMode%1").arg(i + 1));
        box->setChecked(listedFlags & (1 << i));
        PlaceTwips(box, 120 + (i % 2) * 3060, top + (i / 2) * 300, 3000, 285);
        chkMode[static_cast<std::size_t>(i)] = box;
    }
    // The four rows and a gap of 60 bring top from 540 to 1800. Each optional control below moves
    // top on, and the buttons and the window's height follow from it.
    top += 4 * 300 + 60;
    if (generation != ToolBuild::Old) {
        MakeLabel(this, "lblDMA", QStringLiteral("DMA mode:"), 120, top + 30, 1200, 255);
        cmbDMA = MakeDropDown(this, "cmbDMA", 1380, top, 1500, 315);
        for (const DmaChoice& choice : DmaChoices()) {
            // A choice with an empty argument is left out, as settings() could not tell it from a
            // box with nothing chosen.
            if (*choice.argument != '\0') {
                cmbDMA->addItem(QLatin1String(choice.caption), QLatin1String(choice.argument));
            }
        }
        const int at = cmbDMA->findData(game.dma);
        // A listing without a DMA column leaves the choice unset, so nothing is sent for it.
        cmbDMA->setCurrentIndex(at);
        listedDma = game.dma;
        top += 420;
    }
    if (CanHide(generation)) {
        chkHidden = new QCheckBox(QStringLiteral("&Hidden"), this);
        chkHidden->setObjectName(QStringLiteral("chkHidden"));
        PlaceTwips(chkHidden, 120, top, 3000, 285);
        // Only the partition table shows it; until it is read the box tells nothing.
        chkHidden->setEnabled(false);
        top += 360;
    }
    cmdApply = MakeButton(this, "cmdApply", QStringLiteral("&Apply"), 3780, top, 1140, 345);
    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("&Cancel"), 5040, top, 1140, 345);
    cmdApply->setDefault(true);
    setFixedSize(TwipsToPixels(6300), TwipsToPixels(top + 465));
    connect(cmdApply, &QPushButton::clicked, this, &frmEditGame::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Without either need no tool runs and Apply works at once. Otherwise Apply waits, since a
    // change planned earlier would lack the hidden state or the id.
    if (chkHidden != nullptr || titleShared) {
        cmdApply->setEnabled(false);
        partitionTable = new QuietToolRun(this);
        connect(partitionTable, &QuietToolRun::Ended, this, &frmEditGame::readPartitions);
        partitionTable->Start(ToolPath(), {QStringLiteral("toc"), target}, AppDir(),
                              kPartitionTableTimeoutMs);
    }
}

void frmEditGame::readPartitions(const ToolResult& result) {
    // Apply comes back after a failed read too, because a game with a unique title can still be
    // changed by that title.
    cmdApply->setEnabled(true);
    if (!result.succeeded()) {
        const QString line = interpret::LastMessageLine(result.output);
        partitionProblem = line.isEmpty() ? interpret::EndDescription(result) : line;
    } else {
        const QVector<interpret::Partition> games =
            interpret::GamePartitions(interpret::ParsePartitionTable(result.output));
        // hdl_toc lists the game partitions in the table's order; another count means the disk
        // changed since it was listed, and the row would name another game's partition.
        if (games.size() != listedCount) {
            partitionProblem = QStringLiteral("The games on the disk have changed since they were "
                                              "listed. Refresh the list and try again.");
        } else {
            const interpret::Partition& partition = games.at(row);
            listedHidden = partition.hidden();
            if (titleShared) {
                address = partition.id;
            }
        }
    }
    if (chkHidden != nullptr) {
        // After a failure listedHidden is still false and the box is disabled, so the old and new
        // hidden states agree and no change of it is planned.
        chkHidden->setChecked(listedHidden);
        chkHidden->setEnabled(partitionProblem.isEmpty());
        chkHidden->setToolTip(partitionProblem);
    }
}

// Puts the controls into the form of the listed values, with bit i for mode i + 1. Where the
// tool's generation leaves a control out, its field matches the listed one and shows no
// difference.
GameSettings frmEditGame::settings() const {
    GameSettings s;
    s.name = txtNewName->text();
    for (int i = 0; i < 8; ++i) {
        if (chkMode[static_cast<std::size_t>(i)]->isChecked()) {
            s.flags |= 1 << i;
        }
    }
    if (cmbDMA != nullptr) {
        s.dma = cmbDMA->currentData().toString();
    }
    s.hidden = chkHidden != nullptr ? chkHidden->isChecked() : listedHidden;
    return s;
}

void frmEditGame::cmdApply_Click() {
    const GameSettings before{game.title, listedFlags, listedDma, listedHidden};
    const ModifyPlan plan = PlanModify(generation, target, address, before, settings(), otherNames);
    // A refused plan leaves the dialog open, so the entries can be corrected.
    if (!plan.refusal.isEmpty()) {
        ShowMessage(this, MsgIcon::Warning, plan.refusal);
        return;
    }
    // Tested before the namesake check: closing without a change needs no address, so it works
    // even when the partition table could not be used.
    if (plan.nothingChanged()) {
        accept();
        return;
    }
    if (titleShared && address == game.title) {
        // By its title the tool would change whichever of the two it finds first.
        ShowMessage(this, MsgIcon::Warning,
                    QStringLiteral("Another game on this disk is also called %1, and only the "
                                   "partition table tells them apart, which could not be used: %2")
                        .arg(game.title, partitionProblem));
        return;
    }
    // HDL_Command takes one string, so each word passes through QuoteIfSpaced to keep a title with
    // blanks a single argument.
    QString command;
    for (const QString& word : plan.argv) {
        command += (command.isEmpty() ? QString() : QStringLiteral(" ")) + QuoteIfSpaced(word);
    }
    // Only a run that never started ends here. Other negative returns go on to judge, which looks
    // at how the run ended.
    if (tool.HDL_Command(command) < 0 && tool.LastRunFailedToStart()) {
        ShowMessage(this, MsgIcon::Warning, interpret::EndDescription(tool.LastResult()));
        return;
    }
    judge(settings().name);
}

void frmEditGame::judge(const QString& newName) {
    // Kept as a copy, so that the checks and texts below do not depend on a later run of the
    // session.
    const ToolResult result = tool.LastResult();
    const QString line = interpret::LastMessageLine(result.output);
    const bool exited = result.end == ToolResult::End::Exited;
    // The tool prints nothing on success: its exit status is the only verdict.
    if (exited && result.exitCode == 0) {
        accept();
        connection.RefreshListing();
        // A modify keeps the game's place in the table, which tells it from a namesake.
        int found = -1;
        // The first game shown with the new name is taken, and a later one replaces it only when
        // it has the old listing row. With namesakes in listing rows 2 and 5 and row = 5, the
        // match ends on 5 whichever is shown first.
        for (int shown = 0; shown < f.GamesShown()->rowCount(); ++shown) {
            const int listedRow = f.GamesShown()->GameRow(shown);
            if (f.Games->Game(listedRow).title == newName && (found < 0 || listedRow == row)) {
                found = shown;
            }
        }
        if (found >= 0) {
            f.lstHD()->selectionModel()->setCurrentIndex(f.GamesShown()->index(found, 0),
                                                         QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        }
        return;
    }
    // The edited game is gone, so the dialog closes first and the message belongs to the main
    // window.
    if (exited && result.exitCode == kExitNotFound) {
        accept();
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("The game %1 is no longer on the disk.").arg(game.title));
        connection.RefreshListing();
        return;
    }
    // The exit code alone is not enough: without usage text in the output the case falls through
    // to the general message at the end.
    if (exited && result.exitCode == kExitUsage && interpret::HoldsUsage(result.output)) {
        ShowMessage(this, MsgIcon::Warning,
                    QStringLiteral("hdl_dump did not accept the change: %1")
                        .arg(interpret::UsageLine(result.output, QStringLiteral("modify"))));
        return;
    }
    if (exited && result.exitCode == kExitNameTaken && !line.isEmpty()) {
        ShowMessage(this, MsgIcon::Warning, line);
        return;
    }
    // Takes whatever is left, including runs that did not exit by themselves. The dialog stays
    // open, and a description of the end stands in when the tool printed no message.
    ShowMessage(this, MsgIcon::Warning,
                line.isEmpty() ? interpret::EndDescription(result) : line);
}
