#pragma once
#include <QObject>
#include <QString>

class frmMain;
class QTreeWidgetItem;

// The "Browse, Backup, and Delete" frame: queues copies of the chosen game to the PC, to another
// console or to another local PS2 disk, and deletes a game at once.
class BrowsePanel : public QObject {
    Q_OBJECT
public:
    explicit BrowsePanel(frmMain& main);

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

    // The proposed image name for a title: the part after its last "\" or "/", then ".iso".
    static QString ProposedImageName(const QString& title);

private:
    QTreeWidgetItem* highlightedGame() const;
    QString sourceDevice() const;

    frmMain& f;
};
