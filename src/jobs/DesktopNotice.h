#pragma once
#include <QDBusConnection>
#include <QString>

// Tells the desktop about a job run through the session bus: a notification when a long run
// ends, and the run's progress on the program's task-bar entry where the desktop shows one.
// Nothing is shown, and nothing fails, where the bus or its services are missing.
class DesktopNotice {
public:
    // A run that lasted longer than this, in milliseconds, ends with a notification: short
    // runs end while the user is still looking. Tests lower it.
    static inline int LongRunMs = 60000;

    // Sends the notification "<summary>" titled with the program's name. False when no
    // notification service answers on the bus (nothing is shown then).
    static bool RunEnded(const QString& summary);
    // The run's overall progress (0..1) on the task-bar entry; visible false removes it.
    static void RunProgress(double fraction, bool visible);

    // The bus used from now on (tests give a private bus); the session bus by default.
    static void UseBus(const QDBusConnection& bus);

    // The notification service's well-known name and the launcher entry's desktop file id.
    static constexpr const char* kNotificationService = "org.freedesktop.Notifications";
    static constexpr const char* kDesktopEntry = "application://ps2deck.desktop";
};
