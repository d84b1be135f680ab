#include "panels/DiskImagePanel.h"

#include "devices/BlockDevices.h"
#include "devices/DriveEntry.h"
#include "panels/ConnectionPanel.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/modMain.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {
QString deviceName(const QString& path) { return QFileInfo(path).fileName(); }
} // namespace

DiskImagePanel::DiskImagePanel(frmMain& main, ConnectionPanel& connection)
    : QObject(&main), f(main), connection(connection) {
    connect(f.cmdOpenImage, &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdOpenImage_Click(); }); });
}

DiskImagePanel::~DiskImagePanel() {
    // A window closed without its exit sequence (a crash test, a test's teardown) still leaves
    // no loop device behind.
    Detach();
}

QString DiskImagePanel::NotPs2ImageText(const QString& fileName) {
    return fileName + QStringLiteral(" is not a PlayStation 2 disk image.");
}

interpret::ListingTarget DiskImagePanel::TargetOf(const QString& device) const {
    if (!attached.device.isEmpty() && device == attached.device) {
        return {interpret::ListingTarget::Kind::Image, device, QFileInfo(attachedFile).fileName()};
    }
    return {interpret::ListingTarget::Kind::Disk, device, {}};
}

void DiskImagePanel::Detach() {
    if (attached.device.isEmpty()) {
        return;
    }
    devices::DetachImage(attached);
    devices::RemoveOwnDevice(deviceName(attached.device));
    attached = devices::LoopDevice();
    attachedFile.clear();
}

void DiskImagePanel::cmdOpenImage_Click() {
    if (!ConnectionPanel::CheckToolPresent(f)) {
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Open Disk Image");
    request.filter = QStringLiteral("PS2 Disk Images (*.raw;*.img;*.hdd;*.bin)|*.raw;*.img;*.hdd;"
                                    "*.bin|All Files (*.*)|*.*|");
    const std::optional<QString> chosen = dialogs().OpenFile(&f, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    const QString file = *chosen;
    const QString fileName = QFileInfo(file).fileName();

    // Read before attaching: a desktop may mount whatever a new loop device holds (an ISO), and
    // a file that is no PS2 disk should leave the image attached so far as it is.
    QFile image(file);
    if (!QFileInfo(file).isFile() || !image.open(QIODevice::ReadOnly)) {
        ShowMessage(&f, MsgIcon::Warning,
                    fileName + QStringLiteral(" could not be opened: ") + image.errorString());
        return;
    }
    const bool marked = devices::HasApaMark(image.read(512));
    image.close();
    if (!marked) {
        ShowMessage(&f, MsgIcon::Warning, NotPs2ImageText(fileName));
        return;
    }

    // The same file again is the image already attached: a second loop device of one file
    // would let two devices cache its sectors apart.
    const bool same = !attached.device.isEmpty() &&
                      QFileInfo(attachedFile).canonicalFilePath() ==
                          QFileInfo(file).canonicalFilePath();
    if (!same) {
        const devices::LoopDevice fresh = devices::AttachImage(file);
        if (fresh.device.isEmpty()) {
            ShowMessage(&f, MsgIcon::Warning, fresh.error);
            return;
        }
        Detach();
        attached = fresh;
        attachedFile = file;
        devices::AddOwnDevice(deviceName(fresh.device));
    }
    const devices::LoopDevice loop = attached;

    if (devices::ProbeDiskFormat(loop.device) == devices::DiskFormat::UnknownFormat) {
        // The file changed since it was read, or the device does not show it.
        Detach();
        ShowMessage(&f, MsgIcon::Warning, NotPs2ImageText(fileName));
        return;
    }

    // In LAN mode the click switches to local mode as choosing the option would (whose own
    // handler would wait for this command to end); in local mode the list is read again.
    {
        const QSignalBlocker block(f.optLocal);
        f.optLocal->setChecked(true);
    }
    connection.optLocal_Click();
    for (int i = 0; i < f.cmbHD->count(); ++i) {
        if (devices::DevicePathOfEntry(f.cmbHD->itemText(i)) == loop.device) {
            f.cmbHD->setCurrentIndex(i);
            connection.cmdAttach_Click();
            return;
        }
    }
    // Gone again before it was listed: nothing to work on.
    Detach();
    ShowMessage(&f, MsgIcon::Warning,
                fileName + QStringLiteral(" was attached as ") + loop.device +
                    QStringLiteral(", but that device could not be read."));
}
