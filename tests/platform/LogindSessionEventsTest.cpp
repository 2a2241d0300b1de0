// The D-Bus session backend against a private bus started by the test, with this test playing
// logind and the screen saver.
#include "vesk/platform/linux/LogindSessionEvents.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::logind_session_events_test {

using namespace vesk;

namespace {

// The fake manager hands out this path and the test sends the session's signals from it, so both
// have to use the same one.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// Plays logind's manager. The class info sets the D-Bus interface its slots are exported under, so
// a GetSessionByPID call on that interface arrives here, whatever process id it carries.
class FakeLogindManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Counts the lookups, so the test can check that the session is asked for just once.
    int asked = 0;
public slots:
    QDBusObjectPath GetSessionByPID(uint)
    {
        ++asked;
        return QDBusObjectPath(sessionPath);
    }
};

// Runs a dbus-daemon for the length of one test. The address stays empty when the program is not
// found or does not start, so a test must check it before connecting.
struct PrivateBus {
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        // Without forking, the daemon stays this process's child, which the destructor can then
        // terminate. The 1 is the file descriptor the address is printed to, standard output.
        daemon.start(program, {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(test::patienceMs))
            return;
        QByteArray line;
        // The address may arrive in pieces, so reading goes on until its newline. It also ends
        // when nothing more comes in time, which leaves the address empty if nothing was printed.
        while (!line.contains('\n') && daemon.waitForReadyRead(test::patienceMs))
            line += daemon.readAllStandardOutput();
        address = QString::fromLatin1(line.trimmed());
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(test::patienceMs);
    }
};

// A failed assertion here returns from this helper only, and the calling test goes on. Sending
// does not wait for the receiver either, so callers wait for the effect themselves.
void sendSignal(QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
                const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    ASSERT_TRUE(bus.send(message));
}

} // namespace

TEST(LogindSessionEvents, FollowsLogindAndTheScreenSaver)
{
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")), "dbus-daemon");
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "the private bus did not start";

    // The fake services get a connection of their own, so their signals travel through the daemon
    // as they would from another process. The object and both names are registered before
    // LogindSessionEvents exists, so it finds them from the start.
    QDBusConnection fake = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-fake-services"));
    ASSERT_TRUE(fake.isConnected());
    FakeLogindManager manager;
    ASSERT_TRUE(fake.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fake.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(fake.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    QDBusConnection mine = QDBusConnection::connectToBus(bus.address, QStringLiteral("vesk-session-events"));
    {
        // The one private bus stands for both connections the constructor takes.
        LogindSessionEvents events(mine, mine);
        EXPECT_TRUE(events.isAvailable());
        // The fake manager lives in this thread and answers from its event loop, so the path can
        // arrive only while that loop is being served.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.sessionPath().isEmpty(); }, test::patienceMs));
        EXPECT_EQ(events.sessionPath(), sessionPath);
        EXPECT_EQ(manager.asked, 1);

        // The spies are attached before the first signal is sent, so their counts start from zero.
        QSignalSpy locked(&events, &SessionEvents::lockedChanged);
        QSignalSpy active(&events, &SessionEvents::sessionActiveChanged);
        QSignalSpy asleep(&events, &SessionEvents::displaysAsleepChanged);
        QSignalSpy willSleep(&events, &SessionEvents::systemWillSleep);
        QSignalSpy didWake(&events, &SessionEvents::systemDidWake);
        const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

        sendSignal(fake, sessionPath, sessionInterface, QStringLiteral("Lock"), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return locked.size() == 1; }, test::patienceMs));
        EXPECT_TRUE(locked.at(0).at(0).toBool());
        // The hint repeating the same state changes nothing.
        sendSignal(fake, sessionPath, properties, QStringLiteral("PropertiesChanged"),
                   {sessionInterface, QVariantMap{{"LockedHint", true}}, QStringList()});
        // Signals from one sender arrive in order, so the repeated hint is handled before this
        // one. Had it counted as a change, the second entry in locked would be true instead of the
        // false expected below.
        sendSignal(fake, sessionPath, sessionInterface, QStringLiteral("Unlock"), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return locked.size() == 2; }, test::patienceMs));
        EXPECT_FALSE(locked.at(1).at(0).toBool());

        sendSignal(fake, sessionPath, properties, QStringLiteral("PropertiesChanged"),
                   {sessionInterface, QVariantMap{{"Active", false}}, QStringList()});
        ASSERT_TRUE(QTest::qWaitFor([&] { return active.size() == 1; }, test::patienceMs));
        EXPECT_FALSE(active.at(0).at(0).toBool());

        // Sleep, with the screen saver coming up meanwhile: awake again only once both are over.
        const QString managerPath = QStringLiteral("/org/freedesktop/login1");
        sendSignal(fake, managerPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), {true});
        ASSERT_TRUE(QTest::qWaitFor([&] { return asleep.size() == 1; }, test::patienceMs));
        // Checked without a wait of its own: the sleep notice has to be there by the time the
        // displays are reported asleep.
        EXPECT_EQ(willSleep.size(), 1);
        // The two causes overlap. Sleep starting gives the first displaysAsleepChanged, the screen
        // saver starting adds none, sleep ending gives systemDidWake alone, and the screen saver
        // ending gives the second, with false.
        sendSignal(fake, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                   QStringLiteral("ActiveChanged"), {true});
        sendSignal(fake, managerPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), {false});
        ASSERT_TRUE(QTest::qWaitFor([&] { return didWake.size() == 1; }, test::patienceMs));
        EXPECT_EQ(asleep.size(), 1) << "the screen saver still covers the screen";
        sendSignal(fake, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                   QStringLiteral("ActiveChanged"), {false});
        ASSERT_TRUE(QTest::qWaitFor([&] { return asleep.size() == 2; }, test::patienceMs));
        EXPECT_FALSE(asleep.at(1).at(0).toBool());
    }
    // Done after the inner block, so that events is destroyed before its connection is closed.
    // Connection names are shared by the whole process, and removing them leaves both free for
    // reuse.
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-session-events"));
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-fake-services"));
}

TEST(LogindSessionEvents, WithoutAnyBusItSaysWhy)
{
    // No socket exists at this path, so connectToBus returns a connection that is not connected.
    // The object must still be constructible with it, report itself unavailable and give a reason,
    // whose wording is left open.
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vesk-bus"),
                                                        QStringLiteral("vesk-no-bus"));
    LogindSessionEvents events(none, none);
    EXPECT_FALSE(events.isAvailable());
    EXPECT_FALSE(events.unavailableReason().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-no-bus"));
}

} // namespace vesk::test::logind_session_events_test

#include "LogindSessionEventsTest.moc"
