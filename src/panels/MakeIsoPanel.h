#pragma once
#include <QObject>

class ConnectionState;
class frmMain;
class JobList;

// "Make ISO" of the install frame: queues a job that copies the disc of the chosen optical drive
// into an image file.
class MakeIsoPanel : public QObject {
    Q_OBJECT
public:
    // Queues its jobs onto `jobs`; `connection` tells whether the tool is there.
    MakeIsoPanel(frmMain& main, JobList& jobs, ConnectionState& connection);

    // Asks for the image file and queues the "Make ISO" job; refuses when no drive is chosen.
    void cmdMakeISO_Click();

private:
    frmMain& f;
    JobList& queue;
    ConnectionState& connection;
};
