// Call notifications on vesk's notification server, sent by the real clients on a private bus.
#include "PlatformTestSupport.h"
#include "PrivateServices.h"

#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/linux/PostedCallApps.h"
#include "vesk/platform/sim/SimAccessibility.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QProcess>

#include <gtest/gtest.h>

namespace vesk::test::call_notifications_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// One private bus, the notification server on it and the simulated accessibility tree in which the
// server shows its alerts and banners. Notifications come in from real client processes, and the
// tests read the outcome back through the tree. The server uses `tree` and `apps` by reference, so
// both must outlive it.
struct CallServerRig {
    PrivateBus bus;
    QString gdbus = requireTool(QStringLiteral("gdbus"));
    QString notifySend = requireTool(QStringLiteral("notify-send"));
    SimAccessibility tree;
    PostedCallApps apps;
    QString connectionName = QStringLiteral("vesk-call-notifications");
    std::unique_ptr<FreedesktopNotificationServer> server;

    // An empty string stands for a bus or tool that is not there. Tests ask this before start(),
    // which connects to the bus address.
    bool ready() const { return !bus.address.isEmpty() && !gdbus.isEmpty() && !notifySend.isEmpty(); }
    void start()
    {
        server = std::make_unique<FreedesktopNotificationServer>(tree, QDBusConnection::connectToBus(bus.address, connectionName));
        server->setCallApps(&apps);
    }
    ~CallServerRig()
    {
        // The server goes first, while its connection, the tree and the call apps still exist.
        // Dropping the connection name matters as well: Qt hands back an existing connection for a
        // name it already knows, so a later rig would otherwise get the one to this rig's bus.
        server.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }
    QList<AXElement> elements() const
    {
        // The server runs inside the test process, so its elements hang under this process's own
        // application element. They are the children of that element's first child; value(0) gives
        // a default element when there is none, instead of failing on the index.
        const auto app = tree.applicationElement(QCoreApplication::applicationPid());
        return tree.children(tree.children(app).value(0));
    }
    QString text(const AXElement& e, const char* attribute) const
    {
        const auto v = tree.value(e, QString::fromLatin1(attribute));
        // A missing attribute and one that is not a string both read as an empty string.
        return v && std::holds_alternative<QString>(*v) ? std::get<QString>(*v) : QString();
    }
    // "role:title-or-description" of each child.
    QStringList describe(const AXElement& e) const
    {
        QStringList out;
        for (const AXElement& c : tree.children(e)) {
            const QString t = text(c, "AXTitle");
            // An element without a title is named by its description, as with
            // "AXGenericElement:Anna Lopez, Mobile".
            out << text(c, "AXRole") + ":" + (t.isEmpty() ? text(c, "AXDescription") : t);
        }
        return out;
    }
    // The first child with exactly this title, or a default element when none has it.
    AXElement child(const AXElement& e, const QString& title) const
    {
        for (const AXElement& c : tree.children(e))
            if (text(c, "AXTitle") == title)
                return c;
        return {};
    }
    // Sends one notification through gdbus and returns the id the server gave it. gdbus waits for
    // the reply, so callers look at the elements straight afterwards. `actions` is a GVariant list
    // of alternating keys and labels; `replaces` is 0 for a new notification.
    uint notify(const QString& app, uint replaces, const QString& summary, const QString& actions, const QString& category)
    {
        const QByteArray reply = bus.run(
            gdbus, {"call", "--address", bus.address, "--dest", "org.freedesktop.Notifications", "--object-path",
                    "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify", app,
                    QString::number(replaces), "", summary, "", actions, "{'category': <'" + category + "'>}", "int32 -1"});
        const QString r = QString::fromLatin1(reply).trimmed(); // "(uint32 7,)"
        // From "(uint32 7,)" the part after the space is "7,)", and without the comma and bracket
        // it is 7. Output without a number gives 0.
        return r.section(QLatin1Char(' '), 1).remove(QLatin1Char(',')).remove(QLatin1Char(')')).toUInt();
    }
};

TEST(CallNotifications, AnIncomingCallIsACallAlertWhoseButtonsAnswerTheClient)
{
    // Each answer gets a rig and a client of its own, because answering ends both the call and the
    // client.
    for (const char* key : {"accept", "decline"}) {
        SCOPED_TRACE(key);
        CallServerRig r;
        if (!r.ready())
            return;
        r.start();
        QProcess client;
        client.setProcessEnvironment(r.bus.environment());
        // With -A, notify-send stays alive until an action is chosen and then prints its key. It
        // therefore runs beside the test as a process, not through notify().
        client.start(r.notifySend, {"-a", "Softphone", "-h", "string:desktop-entry:org.example.Softphone", "-c", "call.incoming",
                                    "-A", "accept=Accept", "-A", "decline=Decline", "-A", "text=Reply with text", "Anna Lopez",
                                    "Mobile"});
        ASSERT_TRUE(waitFor([&] { return r.elements().size() == 1; }));
        const AXElement alert = r.elements()[0];
        EXPECT_EQ(r.text(alert, "AXIdentifier"), "FACETIME_NOTIFICATION");
        // Summary and body are joined into one text. Accept and decline become buttons, while the
        // third action, "text", is reached through Options.
        EXPECT_EQ(r.describe(alert), (QStringList{"AXGenericElement:Anna Lopez, Mobile", "AXButton:Accept", "AXButton:Decline",
                                                  "AXPopUpButton:Options"}));
        EXPECT_EQ(*r.tree.actionNames(r.child(alert, "Options")).value, QStringList{"Name:Reply with text"});
        // The name comes from -a and the identifier from the desktop-entry hint; both are
        // remembered.
        EXPECT_TRUE(r.apps.isCallAppName(QStringLiteral("Softphone")));
        EXPECT_TRUE(r.apps.isCallApp(QStringLiteral("org.example.Softphone")));

        const QString title = QString::fromLatin1(key) == QLatin1String("accept") ? QStringLiteral("Accept") : QStringLiteral("Decline");
        EXPECT_EQ(r.tree.performAction(r.child(alert, title), QStringLiteral("AXPress")), AXError::success);
        // The output is read only after the client has exited, when its line is complete.
        ASSERT_TRUE(waitFor([&] { return client.state() == QProcess::NotRunning; }));
        EXPECT_EQ(client.readAllStandardOutput().trimmed(), QByteArray(key));
    }
}

TEST(PostedCallApps, OnlyTheLatestCallAppRingsWhileItsCallShowsOrJustAfter)
{
    // Time moves only through advance(), so the limits are tested exactly and without waiting.
    ManualClock clock;
    PostedCallApps apps(clock.clock());
    bool shown = false;
    apps.setCallShown([&] { return shown; });
    const QString softphone = QStringLiteral("org.example.Softphone"), other = QStringLiteral("org.example.Other");
    EXPECT_FALSE(apps.isRingtoneApp(softphone));

    apps.add(QStringLiteral("Softphone"), softphone);
    shown = true;
    // 60 lies beyond the ringtone window: the same moment gives true with the call shown and false
    // without it.
    clock.advance(60);
    EXPECT_TRUE(apps.isRingtoneApp(softphone)); // its call is on show, however long it rings
    EXPECT_FALSE(apps.isRingtoneApp(other));
    shown = false;
    EXPECT_FALSE(apps.isRingtoneApp(softphone)); // long after its notification, with no call shown

    apps.add(QStringLiteral("Softphone"), softphone);
    // The window includes its end: exactly ringtoneWindow after the notification still counts, 0.1
    // later does not.
    clock.advance(PostedCallApps::ringtoneWindow);
    EXPECT_TRUE(apps.isRingtoneApp(softphone));
    clock.advance(0.1);
    EXPECT_FALSE(apps.isRingtoneApp(softphone));
    EXPECT_TRUE(apps.isCallApp(softphone)); // its microphone still carries calls

    // Another application's call notification comes later: only that one rings now.
    apps.add(QStringLiteral("Softphone"), softphone);
    // Both were added at the same clock time, so the order of the calls decides, not the age.
    apps.add(QStringLiteral("Other"), other);
    EXPECT_FALSE(apps.isRingtoneApp(softphone));
    EXPECT_TRUE(apps.isRingtoneApp(other));
    EXPECT_FALSE(apps.isRingtoneApp(QString()));
}

TEST(CallNotifications, TheOngoingCallEndedAndUnanswered)
{
    CallServerRig r;
    if (!r.ready())
        return;
    r.start();
    const uint id = r.notify("Softphone", 0, "Anna Lopez", "['accept', 'Accept', 'decline', 'Decline']", "call.incoming");
    ASSERT_EQ(r.elements().size(), 1);
    // Answered: the same notification becomes the call's banner, with End alone.
    EXPECT_EQ(r.notify("Softphone", id, "Anna Lopez", "['hangup', 'Hang up', 'mute', 'Mute']", "call"), id);
    ASSERT_EQ(r.elements().size(), 1);
    // The client's "Hang up" is shown as "End", and its "mute" action gets no element.
    EXPECT_EQ(r.describe(r.elements()[0]), (QStringList{"AXGenericElement:Anna Lopez", "AXButton:End"}));
    // Another application's ordinary banner stays when the call ends.
    r.notify("Chat", 0, "Hi", "[]", "im.received");
    // Sent with 0 in place of the call's id, yet the call's banner goes, and the ended notice adds
    // none of its own. The one element left is the chat banner.
    r.notify("Softphone", 0, "Anna Lopez", "[]", "call.ended");
    ASSERT_EQ(r.elements().size(), 1);
    EXPECT_EQ(r.text(r.elements()[0], "AXSubrole"), "AXNotificationCenterBanner");
    // A missed call is an ordinary banner.
    r.notify("Softphone", 0, "Ben Ode", "[]", "call.unanswered");
    ASSERT_EQ(r.elements().size(), 2);
    // New banners come after older ones, so index 1 is the missed call.
    EXPECT_EQ(r.text(r.elements()[1], "AXSubrole"), "AXNotificationCenterBanner");
    EXPECT_EQ(r.text(r.elements()[1], "AXDescription"), "Softphone, Ben Ode");
}

} // namespace

} // namespace vesk::test::call_notifications_test
