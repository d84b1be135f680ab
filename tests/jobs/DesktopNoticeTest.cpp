// The desktop hears of long runs: a notification on a private session bus with a stand-in
// notification service, the task-bar progress, and silence where no service answers.
#include "JobsFixture.h"
#include "jobs/DesktopNotice.h"
#include "jobs/frmStatus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A private dbus-daemon for one test: no desktop's own bus is ever reached.
class PrivateBus {
public:
    // Gives up at the first step that fails and leaves the reason in why, which SetUp shows as the
    // skip message, so a machine without dbus-daemon skips these tests rather than failing them.
    bool Start(QString& why) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            why = QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon)");
            return false;
        }
        process.setProgram(daemon);
        // Without forking, the daemon stays this object's own child, so the destructor's
        // terminate() reaches it. Descriptor 1 is standard output, where Start reads the address,
        // and the socket is made in this object's temporary folder.
        process.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1"),
                              QStringLiteral("--address=unix:dir=") + dir.path()});
        process.start();
        if (!process.waitForStarted(5000)) {
            why = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        // Waits for a whole line, since one read may bring only part of it. The wait gives up
        // after five seconds without new output or when the daemon ends; if nothing came, the
        // address is empty and is caught below.
        while (!process.canReadLine() && process.waitForReadyRead(5000)) {
        }
        address = QString::fromUtf8(process.readLine()).trimmed();
        if (address.isEmpty()) {
            why = QStringLiteral("dbus-daemon printed no address");
            return false;
        }
        return true;
    }
    // Runs before the members are destroyed, so the daemon has up to five seconds to end by
    // itself. If it was never started, both calls return at once.
    ~PrivateBus() {
        process.terminate();
        process.waitForFinished(5000);
    }

    // Declared before process, so it is destroyed after it: the folder with the socket outlasts
    // the daemon.
    QTemporaryDir dir;
    QProcess process;
    QString address;
};

// The notification service's part the program talks to: it answers Notify and keeps the
// summaries it was given.
class FakeNotifications : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Called while the event loop runs, which is why the tests wait with QTRY macros after a
    // notice. Returning false leaves the message unhandled, and Qt answers the caller with an
    // error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify")) {
            return false;
        }
        const QVariantList args = message.arguments();
        // Notify's arguments are app name, replaced id, icon, summary, body and more, so index 4
        // is the body. A shorter call still adds an empty string, so it shows up in the list's
        // size.
        bodies << (args.size() > 4 ? args.at(4).toString() : QString());
        // Notify returns the notification's id as an unsigned 32-bit number, hence 1u and not a
        // plain int.
        connection.send(message.createReply(QVariantList{QVariant::fromValue(1u)}));
        return true;
    }
    QStringList bodies;
};

// Gives each test a bus of its own with the program's notices sent to it. The notification service
// is not there by default; a test that wants one calls OfferNotifications() first.
class DesktopNoticeTest : public JobsFixture {
protected:
    void SetUp() override {
        JobsFixture::SetUp();
        QString why;
        if (!bus.Start(why)) {
            // Skipping leaves SetUp at once, but TearDown still runs, so client and service may be
            // null there.
            GTEST_SKIP() << why.toStdString();
        }
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address, ClientName()));
        ASSERT_TRUE(client->isConnected());
        DesktopNotice::UseBus(*client);
        savedLongRun = DesktopNotice::LongRunMs;
    }
    void TearDown() override {
        DesktopNotice::LongRunMs = savedLongRun;
        // Turns the notices away from the private bus before its connections are closed below.
        DesktopNotice::UseBus(QDBusConnection::sessionBus());
        if (service) {
            service->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            QDBusConnection::disconnectFromBus(ServiceName());
            service.reset();
        }
        if (client) {
            client.reset();
            QDBusConnection::disconnectFromBus(ClientName());
        }
        JobsFixture::TearDown();
    }

    // Registers the stand-in notification service on the private bus.
    void OfferNotifications() {
        // The service has its own connection beside the client's, so a notice travels through the
        // daemon as it would between two programs.
        service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address, ServiceName()));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(service->registerService(QString::fromLatin1(DesktopNotice::kNotificationService)));
        ASSERT_TRUE(service->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                                   &notifications));
    }

    // Qt keeps connections by name for the whole process and hands back an existing one when a
    // name is used again. The temporary folder's path makes the names differ from test to test.
    QString ClientName() const { return QStringLiteral("ps2deck-notice-client-") + bus.dir.path(); }
    QString ServiceName() const { return QStringLiteral("ps2deck-notice-service-") + bus.dir.path(); }

    // Declared before the connections, so the daemon is stopped only after they are destroyed.
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> service;
    FakeNotifications notifications;
    int savedLongRun = 0;
};

TEST_F(DesktopNoticeTest, TheServiceGetsTheSummaryAsTheNotificationsBody) {
    OfferNotifications();
    EXPECT_TRUE(DesktopNotice::RunEnded(QStringLiteral("12 complete, 2 failed")));
    // The comparison is repeated while events are processed, for up to ten seconds, because the
    // notice arrives only through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(notifications.bodies, QStringList{"12 complete, 2 failed"}, 10000);
}

TEST_F(DesktopNoticeTest, NothingIsSentWhereNoServiceAnswers) {
    // OfferNotifications() was not called, so RunEnded has to report that nothing was sent.
    EXPECT_FALSE(DesktopNotice::RunEnded(QStringLiteral("1 complete")));
}

TEST_F(DesktopNoticeTest, ALongRunEndsWithTheReportsFirstLineAndAShortOneWithNothing) {
    OfferNotifications();
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("Long Game"));
    // No run lasts less than 0 ms, so each one is above a limit of -1.
    DesktopNotice::LongRunMs = -1; // every run counts as long
    RunJobs(w);
    ASSERT_EQ(Results(w), QStringList{"Complete"});
    QTRY_COMPARE_WITH_TIMEOUT(notifications.bodies, QStringList{"1 complete"}, 10000);

    // One hour, 3,600,000 ms, is far above what the simulated run takes, so this run counts as
    // short.
    DesktopNotice::LongRunMs = 60 * 60 * 1000;
    AddInstall(w, QStringLiteral("Short Game"));
    WriteSimState(kFastWorld);
    RunJobs(w);
    ASSERT_EQ(Results(w), (QStringList{"Complete", "Complete"}));
    // A long run after it: the bus delivers its notice after any the short run sent, so once it
    // is in, a notice of the short run would be in too.
    DesktopNotice::LongRunMs = -1;
    AddInstall(w, QStringLiteral("Third Game"));
    WriteSimState(kFastWorld);
    RunJobs(w);
    ASSERT_EQ(Results(w), (QStringList{"Complete", "Complete", "Complete"}));
    // Waits for two notices, then compares the whole list. The summary counts each finished row in
    // the list, so a notice from the short run would read "2 complete" and stand between the two
    // expected ones.
    QTRY_VERIFY_WITH_TIMEOUT(notifications.bodies.size() >= 2, 10000);
    EXPECT_EQ(notifications.bodies, (QStringList{"1 complete", "3 complete"}))
        << "a short run stays quiet";
}

TEST_F(DesktopNoticeTest, TheStatusCaptionShowsTheOverallPercentageUntilTheRunEnds) {
    frmMain* w = Start();
    frmStatus status(*PartsOf(*w).tool);
    status.show();
    status.prgOverall->setValue(42);
    EXPECT_EQ(status.windowTitle(), QStringLiteral(" Status (42%)"));
    // Reaching 100 must not clear the caption by itself; only CloseAtRunEnd() takes the percentage
    // away.
    status.prgOverall->setValue(100);
    EXPECT_EQ(status.windowTitle(), QStringLiteral(" Status (100%)"));
    status.CloseAtRunEnd();
    EXPECT_EQ(status.windowTitle(), QStringLiteral(" Status"));
}

TEST_F(DesktopNoticeTest, EscapeInTheStatusWindowPressesStopOnce) {
    frmMain* w = Start();
    frmStatus status(*PartsOf(*w).tool);
    status.show();
    ASSERT_TRUE(ActivateWindow(&status));
    // The flag is shared by the whole program, so it is lowered first; otherwise an old request
    // could pass for the key's effect.
    modMain().StopRequested = false;
    QTest::keyClick(&status, Qt::Key_Escape);
    EXPECT_TRUE(modMain().StopRequested);
    EXPECT_EQ(status.cmdStop->text(), QStringLiteral("Interrupting hdl_dump..."));
    // Lowered again by hand, so that a second Escape that still asked for a stop would raise it
    // and be seen.
    modMain().StopRequested = false;
    QTest::keyClick(&status, Qt::Key_Escape);
    EXPECT_FALSE(modMain().StopRequested) << "a second Escape does nothing";
    modMain().StopRequested = false;
    status.CloseAtRunEnd();
}

} // namespace
