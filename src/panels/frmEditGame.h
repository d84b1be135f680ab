#pragma once
#include "interpret/TocParser.h"
#include "jobs/ModifyCommand.h"
#include "tool/ToolCapabilities.h"

#include <QDialog>
#include <QStringList>
#include <array>

class frmMain;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Changes an installed game in place: its name, compatibility modes and DMA mode, with one
// "modify" of what changed. Window-modal over the main window, opened with open().
class frmEditGame : public QDialog {
    Q_OBJECT
public:
    // target is the console address or the disk's device; otherNames are the titles of the other
    // listed games.
    frmEditGame(frmMain& main, const interpret::TocGame& game, const QString& target,
                const QStringList& otherNames, ToolBuild generation);

    QLineEdit* txtNewName = nullptr;
    std::array<QCheckBox*, 8> chkMode{};
    QComboBox* cmbDMA = nullptr; // absent where the tool has no DMA setting
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Runs the one modify of the change (or closes when nothing changed) and judges it by the
    // tool's exit status.
    void cmdApply_Click();

private:
    GameSettings settings() const;
    void judge(const QString& newName);

    frmMain& f;
    interpret::TocGame game;
    QString target;
    QStringList otherNames;
    ToolBuild generation;
    int listedFlags = 0;
    QString listedDma;
};
