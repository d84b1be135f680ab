#pragma once
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

class ConnectionState;
class frmMain;
class InstallPanel;
class JobList;
class ToolSession;

// "Add Many...": image files picked together or dropped on the main window (folders searched
// one level deep) are read one after another with "cdvd_info2", and each PS2 game among them
// becomes a pending install; the files the tool rejects are named in one message at the end.
class AddManyPanel : public QObject {
    Q_OBJECT
public:
    // Reads each image with `tool` and queues its install onto `jobs` for the disk `connection`
    // works on, with the title sources and DMA choice of `install`.
    AddManyPanel(frmMain& main, ToolSession& tool, JobList& jobs, ConnectionState& connection,
                 InstallPanel& install);

    // Lets the user pick several images and adds them.
    void cmdAddMany_Click();
    // Reads the images (files, or folders to search) and queues an install of each game.
    void AddImages(const QStringList& paths);

    // The image files among these paths: files as they are, folders searched for images in
    // themselves and in their subfolders one level down; in name order, each file once.
    static QStringList ImageFiles(const QStringList& paths);

    // The dialog of the reading under way, else nullptr.
    QProgressDialog* Progress() const { return progress; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads one image (from readFrom, the path itself or the CHD's unpacked image) and queues
    // its install from path; false when the tool did not take it for a game.
    bool addImage(const QString& path, const QString& destination, const QString& readFrom);
    // NotUnpacked: chdman could not unpack it (its warning is noted) or the user cancelled.
    enum class Added { Game, NoGame, NotUnpacked, ChdmanMissing };
    // Unpacks a CHD, reads and queues it, and removes the unpacked image again.
    Added addChd(const QString& path, const QString& destination);

    frmMain& f;
    ToolSession& tool;
    JobList& queue;
    ConnectionState& connection;
    InstallPanel& install;
    QPointer<QProgressDialog> progress;
    bool reading = false;
    // The warnings of the CHDs that chdman could not unpack, for the end of the batch.
    QStringList unpackProblems;
};
