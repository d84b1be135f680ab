#include "panels/frmEditGame.h"

#include "interpret/ToolOutputLines.h"
#include "jobs/InstallDma.h"
#include "jobs/ModifyCommand.h"
#include "panels/ConnectionPanel.h"
#include "panels/GameListModel.h"
#include "shell/Controls.h"
#include "shell/Dialogs.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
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

} // namespace

frmEditGame::frmEditGame(frmMain& main, const interpret::TocGame& listed, const QString& target_,
                         const QStringList& otherNames_, ToolBuild generation_)
    : QDialog(&main), f(main), game(listed), target(target_), otherNames(otherNames_),
      generation(generation_), listedFlags(listedFlagBits(listed.flags)) {
    setObjectName(QStringLiteral("frmEditGame"));
    setWindowTitle(QStringLiteral("Edit ") + game.title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    MakeLabel(this, "lblNewName", QStringLiteral("Name:"), 120, 150, 900, 255);
    txtNewName = MakeTextBox(this, "txtNewName", 1080, 120, 4200, 285);
    txtNewName->setText(game.title);
    int top = 540;
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(f.mnuFlags[static_cast<std::size_t>(i)]->text(), this);
        box->setObjectName(QStringLiteral("chkMode%1").arg(i + 1));
        box->setChecked(listedFlags & (1 << i));
        PlaceTwips(box, 120 + (i % 2) * 2640, top + (i / 2) * 300, 2580, 285);
        chkMode[static_cast<std::size_t>(i)] = box;
    }
    top += 4 * 300 + 60;
    if (generation != ToolBuild::Old) {
        MakeLabel(this, "lblDMA", QStringLiteral("DMA mode:"), 120, top + 30, 900, 255);
        cmbDMA = MakeDropDown(this, "cmbDMA", 1080, top, 1500, 315);
        for (const DmaChoice& choice : DmaChoices()) {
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
    cmdApply = MakeButton(this, "cmdApply", QStringLiteral("&Apply"), 2880, top, 1140, 345);
    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("&Cancel"), 4140, top, 1140, 345);
    cmdApply->setDefault(true);
    setFixedSize(TwipsToPixels(5400), TwipsToPixels(top + 465));
    connect(cmdApply, &QPushButton::clicked, this, &frmEditGame::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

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
    return s;
}

void frmEditGame::cmdApply_Click() {
    const GameSettings before{game.title, listedFlags, listedDma, false};
    const ModifyPlan plan =
        PlanModify(generation, target, game.title, before, settings(), otherNames);
    if (!plan.refusal.isEmpty()) {
        ShowMessage(this, MsgIcon::Warning, plan.refusal);
        return;
    }
    if (plan.nothingChanged()) {
        accept();
        return;
    }
    QString command;
    for (const QString& word : plan.argv) {
        command += (command.isEmpty() ? QString() : QStringLiteral(" ")) + QuoteIfSpaced(word);
    }
    if (f.Tool->HDL_Command(command) < 0 && f.Tool->LastRunFailedToStart()) {
        ShowMessage(this, MsgIcon::Warning, interpret::EndDescription(f.Tool->LastResult()));
        return;
    }
    judge(settings().name);
}

void frmEditGame::judge(const QString& newName) {
    const ToolResult result = f.Tool->LastResult();
    const QString line = interpret::LastMessageLine(result.output);
    const bool exited = result.end == ToolResult::End::Exited;
    // The tool prints nothing on success: its exit status is the only verdict.
    if (exited && result.exitCode == 0) {
        accept();
        f.Connection->cmdAttach_Click();
        for (int row = 0; row < f.GamesShown->rowCount(); ++row) {
            if (f.Games->Game(f.GamesShown->GameRow(row)).title == newName) {
                f.lstHD->selectionModel()->setCurrentIndex(
                    f.GamesShown->index(row, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                break;
            }
        }
        return;
    }
    if (exited && result.exitCode == kExitNotFound) {
        accept();
        ShowMessage(&f, MsgIcon::Warning,
                    QStringLiteral("The game %1 is no longer on the disk.").arg(game.title));
        f.Connection->cmdAttach_Click();
        return;
    }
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
    ShowMessage(this, MsgIcon::Warning,
                line.isEmpty() ? interpret::EndDescription(result) : line);
}
