#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class ConnectionState;
class frmMain;
class JobList;
class ToolSession;
struct ToolCapabilities;

// The "Browse, Backup, and Delete" frame: queues copies of the chosen game to the PC, to another
// console or to another local PS2 disk, and deletes a game at once.
class BrowsePanel : public QObject {
    Q_OBJECT
public:
    // Deletes and edits with `tool` and queues copies onto `jobs`, on the disk `connection`
    // works on.
    BrowsePanel(frmMain& main, ToolSession& tool, JobList& jobs, ConnectionState& connection);

    // Asks for the image file and queues a "Copy to PC" job of the highlighted game.
    void cmdBackupPC_Click();
    // Asks for the destination console and queues a "Copy to PS2" job once it answers.
    void cmdBackupPS2_Click();
    // Shows the menu of destination disks under the button.
    void cmdBackupHDD_Click();
    // Queues a "Copy to HDD" job of the highlighted game to the disk of menu entry 0 to 4.
    void mnuHDD_Click(int index);
    // After a confirmation, deletes the list's current game and reads the disk's games again.
    void cmdDelete_Click();
    // Opens the edit window of the one highlighted game.
    void cmdEditGame_Click();

    // Disables Delete, with the reason as its tooltip, where the tool has no delete command
    // (nothing while the frame is not built: it shows them when it is).
    void ShowToolCapabilities(const ToolCapabilities& capabilities);

    // The proposed image name for a title: the part after its last "\" or "/", then ".iso".
    static QString ProposedImageName(const QString& title);

private:
    // The buttons' and the list's connections, made once the frame is built.
    void connectFrame();
    // The title of the list's current game, or of the current game only when it is highlighted.
    std::optional<QString> currentTitle() const;
    std::optional<QString> highlightedTitle() const;
    // Every highlighted game's title, in the list's order.
    QStringList highlightedTitles() const;
    // The games a copy acts on: all highlighted ones, or the current one when it is highlighted.
    QStringList gamesToCopy() const;
    // "Copy to PC" of several games: one folder, files named after the titles.
    void copySeveralToPc(const QStringList& titles);
    QString sourceDevice() const;

    frmMain& f;
    ToolSession& tool;
    JobList& queue;
    ConnectionState& connection;
};
