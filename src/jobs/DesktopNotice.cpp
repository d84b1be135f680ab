/*
 * Sends two kinds of D-Bus message about a job run: a notification call when it ends and a
 * launcher signal for its progress. Both fetch their connection through bus(), so a connection
 * given to UseBus applies from the next message on. Neither waits for a reply to what it sends.
 */
#include "jobs/DesktopNotice.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace {

std::optional<QDBusConnection>& chosenBus() {
    // Optional because a QDBusConnection cannot be made without naming a bus; empty means the
    // session bus.
    static std::optional<QDBusConnection> bus;
    return bus;
}

QDBusConnection bus() {
    if (chosenBus()) {
        return *chosenBus();
    }
    return QDBusConnection::sessionBus();
}

} // namespace

void DesktopNotice::UseBus(const QDBusConnection& connection) {
    chosenBus() = connection;
}

bool DesktopNotice::RunEnded(const QString& summary) {
    QDBusConnection connection = bus();
    if (!connection.isConnected() || !connection.interface()) {
        return false;
    }
    // Asked first so that a desktop without the service neither starts one nor gets an error
    // reply back for a message nobody would read.
    const auto registered =
        connection.interface()->isServiceRegistered(QString::fromLatin1(kNotificationService));
    // An invalid reply means the question itself failed, and counts as no service.
    if (!registered.isValid() || !registered.value()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kNotificationService), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The order and types are fixed by Notify: program name, 0u for a new notification (it must be
    // unsigned), icon, title, body, no actions, no hints, and -1 for the service's own display
    // time.
    call << QStringLiteral("PS2 Deck") << 0u << QStringLiteral("ps2deck")
         << QStringLiteral("PS2 Deck") << summary << QStringList() << QVariantMap() << -1;
    // Not waited for: the program never hangs on a slow desktop service.
    return connection.send(call);
}

void DesktopNotice::RunProgress(double fraction, bool visible) {
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        return;
    }
    // A signal is broadcast, so unlike the notification it needs no check for a receiver.
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/ps2deck"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), qBound(0.0, fraction, 1.0));
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << QString::fromLatin1(kDesktopEntry) << properties;
    connection.send(signal);
}
