#pragma once
#include <QObject>

class frmMain;
namespace devices {
class DeviceWatch;
}
namespace interpret {
struct QueryResult;
}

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
    // The device path a drive entry starts with ("/dev/sdb").
    static QString DeviceName(const QString& entry);
    // The disks and drives of this PC as the three drive lists (the Linux form of "query").
    static interpret::QueryResult DiscoverDrives();
    // "You may not open /dev/sdb. ..." for a disk the user may not read.
    static QString NoAccessText(const QString& device);
    // In local mode with a disk chosen that could not be opened: the warning; true when shown.
    bool WarnIfNoAccess();
    // Lists the local disks again after a device came or went.
    void DevicesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // keepDevice: a disk that is gone leaves nothing chosen instead of its list position.
    void queryLocalDisks(bool keepDevice);
    void sendPowerOff();

    frmMain& f;
    devices::DeviceWatch* watch = nullptr;
};
