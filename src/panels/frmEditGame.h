#pragma once
#include "interpret/TocParser.h"
#include "jobs/ModifyCommand.h"
#include "tool/ToolCapabilities.h"

#include <QDialog>
#include <QStringList>
#include <array>

class ConnectionState;
class frmMain;
class QuietToolRun;
class ToolSession;
struct ToolResult;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Changes an installed game in place: its name, compatibility modes, DMA mode and whether it is
// hidden, with one "modify" of what changed. Window-modal over the main window, opened with
// open().
class frmEditGame : public QDialog {
    Q_OBJECT
public:
    // The game is row of listed (the games of target, the console address or the disk's device,
    // in the tool's order).
    // The change runs with `tool`; `connection` lists the games again after it.
    frmEditGame(frmMain& main, ToolSession& tool, ConnectionState& connection,
                const QVector<interpret::TocGame>& listed, int row, const QString& target,
                ToolBuild generation);

    QLineEdit* txtNewName = nullptr;
    std::array<QCheckBox*, 8> chkMode{};
    QComboBox* cmbDMA = nullptr;    // absent where the tool has no DMA setting
    QCheckBox* chkHidden = nullptr; // absent where the tool cannot hide a game
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Runs the one modify of the change (or closes when nothing changed) and judges it by the
    // tool's exit status.
    void cmdApply_Click();

private:
    GameSettings settings() const;
    void readPartitions(const ToolResult& result);
    void judge(const QString& newName);

    frmMain& f;
    ToolSession& tool;
    ConnectionState& connection;
    interpret::TocGame game;
    int row;
    int listedCount;
    QString target;
    QStringList otherNames;
    // Another listed game has the same title, so only the partition id tells the tool which one.
    bool titleShared = false;
    // How modify names the game: its title, or its partition id once the table gave it.
    QString address;
    bool listedHidden = false;
    // Why the partition table gave no id for the game; "" once it did.
    QString partitionProblem;
    QuietToolRun* partitionTable = nullptr;
    ToolBuild generation;
    int listedFlags = 0;
    QString listedDma;
};
