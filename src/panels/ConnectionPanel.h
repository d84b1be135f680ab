#pragma once
#include <QObject>

class frmMain;

// The "Playstation 2 Device" frame: LAN or local mode, the console address or the local disk,
// "Refresh PS2" / "Refresh HDD", "Shutdown PS2" and the power-off at exit.
class ConnectionPanel : public QObject {
    Q_OBJECT
public:
    explicit ConnectionPanel(frmMain& main);

    // Reads the disk's table of contents (also run after a delete and at the end of a job run).
    void cmdAttach_Click();
    void cmdShutdownPS2_Click();
    void optLAN_Click();
    void optLocal_Click();
    void cmbHD_Click();
    void txtIP_Change();
    // The first step of the exit sequence: switches the console off when "ClosePS2" asks for it.
    void PowerOffAtExit();
    // Empties the game list and the space figures and disables the five game buttons.
    void ResetGameState();

    // "hdl_dump was not found..." when the tool is missing; true when it is there.
    static bool CheckToolPresent(frmMain& f);
    // The console-not-found message for an address.
    static QString ConsoleNotFoundText(const QString& address);
    // The device name of a local disk entry: up to and including its first ":".
    static QString DeviceName(const QString& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queryLocalDisks();
    void sendPowerOff();

    frmMain& f;
};
