#pragma once
#include <QObject>

class frmMain;

// "Make ISO" of the install frame: queues a job that copies the disc of the chosen optical drive
// into an image file.
class MakeIsoPanel : public QObject {
    Q_OBJECT
public:
    explicit MakeIsoPanel(frmMain& main);

    // Asks for the image file and queues the "Make ISO" job; refuses when no drive is chosen.
    void cmdMakeISO_Click();

private:
    frmMain& f;
};
