#pragma once
#include "tool/ConnectionState.h"

#include <QObject>

class DiskImagePanel;
class frmMain;
class Interpreter;
class ToolSession;
namespace devices {
class DeviceWatch;
class NbdConnection;
}
namespace interpret {
struct QueryResult;
}

// The "Playstation 2 Device" frame: LAN or local mode, the console address or the local disk,
// "Refresh PS2" / "Refresh HDD", "Shutdown PS2" and the power-off at exit.
class ConnectionPanel : public QObject, public ConnectionState {
    Q_OBJECT
public:
    // Lists and powers off with `tool`; what the tool prints is read by `interpreter`.
    ConnectionPanel(frmMain& main, ToolSession& tool, Interpreter& interpreter);
    // The disk image panel, built after this one: a listing reads an attached image as one.
    void UseImages(DiskImagePanel& images) { this->images = &images; }

    // The connection as the other parts see it.
    QString CurrentTarget() const override { return Target(); }
    bool CheckTool() override { return CheckToolPresent(f); }
    void RefreshListing() override { cmdAttach_Click(); }

    // Reads the disk's table of contents (also run after a delete and at the end of a job run).
    void cmdAttach_Click();
    void cmdShutdownPS2_Click();
    void optLAN_Click();
    void optLocal_Click();
    // NBD mode: the console's NBD server, its address kept apart from the LAN mode's.
    void optNBD_Click();
    void cmbHD_Click();
    void txtIP_Change();
    // The first step of the exit sequence: switches the console off when "ClosePS2" asks for it.
    void PowerOffAtExit();
    // Empties the game list and the space figures and disables the five game buttons.
    void ResetGameState();

    // "hdl_dump was not found..." when the tool is missing; true when it is there.
    static bool CheckToolPresent(frmMain& f);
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

    // What the tool works on: the address (LAN), the chosen disk (local) or the attached NBD
    // export's device (NBD; empty until a refresh attached it).
    QString Target() const;
    // The block device of the attached NBD export, or empty.
    QString NbdDevice() const;
    // Lets go of the NBD export (mode change, lost connection, exit); nothing stays behind.
    void DetachNbd();
    // "The connection to the console was lost." and the detach.
    void NbdLost();
    // The NBD connection itself, for tests that shorten its checks.
    devices::NbdConnection* Nbd() const { return nbd; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // keepDevice: a disk that is gone leaves nothing chosen instead of its list position.
    void queryLocalDisks(bool keepDevice);
    void sendPowerOff();
    // NBD mode's refresh: attaches the export the address names (or the user chooses) and reads
    // its games as in local mode.
    void refreshNbd();
    void leaveNbd();
    // Shows the text stored under the key ("IP" or "NBDAddress") in the address field.
    void showAddress(const QString& key);

    frmMain& f;
    ToolSession& tool;
    Interpreter& interpreter;
    DiskImagePanel* images = nullptr;
    devices::DeviceWatch* watch = nullptr;
    devices::NbdConnection* nbd = nullptr;
    // The config.cfg key the address field shows and stores: "IP" or "NBDAddress".
    QString addressKey = QStringLiteral("IP");
};
