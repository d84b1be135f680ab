/*
 * Attaches an image file through udisksctl where that works and through losetup otherwise, and
 * detaches it by the same route. AttachImage reports failure only through an empty device and a
 * message in error; viaUdisks in the result carries the chosen route to DetachImage, so the caller
 * must keep the LoopDevice as it was returned. Each call waits for its helper to end.
 */
#include "devices/LoopAttach.h"

#include "devices/HelperProgram.h"

#include <QRegularExpression>

namespace devices {

LoopDevice AttachImage(const QString& file) {
    LoopDevice loop;
    if (!FindProgram(QStringLiteral("udisksctl")).isEmpty()) {
        const HelperResult r = RunHelper(
            QStringLiteral("udisksctl"),
            {QStringLiteral("loop-setup"), QStringLiteral("--no-user-interaction"),
             QStringLiteral("-f"), file});
        // "Mapped file /home/me/HDD.raw as /dev/loop0."
        static const QRegularExpression mapped(QStringLiteral(" as (/dev/loop\\d+)\\.?\\s*$"));
        // The pattern is tied to the end of the output, so a file whose own name contains " as
        // /dev/loop9" does not supply the device; the full stop at the end is optional.
        const QRegularExpressionMatch m = mapped.match(QString::fromUtf8(r.out).trimmed());
        if (r.ok() && m.hasMatch()) {
            loop.device = m.captured(1);
            loop.viaUdisks = true;
            return loop;
        }
        // No udisks service (containers) or no permission: losetup may still do.
    }
    // Reached when udisksctl is missing or did not succeed. losetup needs root to set up a device,
    // so without it the user gets the message at once.
    if (!RunningAsRoot()) {
        loop.error = QStringLiteral("Opening a disk image needs udisksctl (Debian package udisks2) "
                                    "with its service running, or PS2 Deck started as root.");
        return loop;
    }
    if (FindProgram(QStringLiteral("losetup")).isEmpty()) {
        loop.error = QStringLiteral("Opening a disk image needs losetup (Debian package "
                                    "util-linux).");
        return loop;
    }
    // --find takes the first free loop device and --show prints its path, which is the only way to
    // learn which one was taken.
    const HelperResult r = RunHelper(QStringLiteral("losetup"),
                                     {QStringLiteral("--find"), QStringLiteral("--show"), file});
    const QString device = QString::fromUtf8(r.out).trimmed();
    if (!r.ok() || !device.startsWith(QLatin1String("/dev/loop"))) {
        loop.error = QStringLiteral("The disk image could not be attached: ") +
                     QString::fromUtf8(r.err).trimmed();
        return loop;
    }
    // viaUdisks stays false, which sends DetachImage to losetup.
    loop.device = device;
    return loop;
}

bool DetachImage(const LoopDevice& loop) {
    // Nothing was attached, so there is nothing to undo, and that counts as success.
    if (loop.device.isEmpty()) {
        return true;
    }
    if (loop.viaUdisks) {
        return RunHelper(QStringLiteral("udisksctl"),
                         {QStringLiteral("loop-delete"), QStringLiteral("--no-user-interaction"),
                          QStringLiteral("-b"), loop.device})
            .ok();
    }
    return RunHelper(QStringLiteral("losetup"), {QStringLiteral("-d"), loop.device}).ok();
}

} // namespace devices
