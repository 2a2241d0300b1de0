// vesk as the desktop's notification server, on a private bus, driven by the real clients.
#include "PrivateServices.h"

#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/sim/SimAccessibility.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

namespace vesk::test::freedesktop_notification_server_test {

using namespace vesk;
using namespace vesk::test;

namespace {

struct ServerRig {
    PrivateBus bus;
    QString gdbus = requireTool(QStringLiteral("gdbus"));
    QString notifySend = requireTool(QStringLiteral("notify-send"));
    SimAccessibility tree;
    std::unique_ptr<FreedesktopNotificationServer> server;
    QString connectionName = QStringLiteral("vesk-notification-server");

    bool ready() const { return !bus.address.isEmpty() && !gdbus.isEmpty() && !notifySend.isEmpty(); }
    void startServer()
    {
        server = std::make_unique<FreedesktopNotificationServer>(
            tree, QDBusConnection::connectToBus(bus.address, connectionName),
            [](const QString& id) -> std::optional<QString> {
                return id == QLatin1String("org.example.Chat") ? std::optional(QStringLiteral("Chat")) : std::nullopt;
            });
    }
    ~ServerRig()
    {
        server.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }
    AXElement window() const
    {
        const auto app = tree.applicationElement(QCoreApplication::applicationPid());
        return tree.children(app).value(0);
    }
    QList<AXElement> banners() const { return tree.children(window()); }
    QString text(const AXElement& e, const char* attribute) const
    {
        const auto v = tree.value(e, QString::fromLatin1(attribute));
        return v ? std::get<QString>(*v) : QString();
    }
    QByteArray call(const QString& method, const QStringList& arguments = {})
    {
        return bus.run(gdbus, QStringList{"call", "--address", bus.address, "--dest", "org.freedesktop.Notifications", "--object-path",
                                          "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications." + method}
                                  + arguments);
    }
};

} // namespace

TEST(FreedesktopNotificationServer, ShowsNotificationsAsBannersAndClosesThemOnce)
{
    ServerRig r;
    if (!r.ready())
        return;
    r.startServer();
    ASSERT_TRUE(r.server->ownsName());
    EXPECT_FALSE(r.server->unavailableReason());
    EXPECT_EQ(r.tree.applicationPIDs(QStringLiteral("com.apple.notificationcenterui")), QList<qint64>{QCoreApplication::applicationPid()});
    EXPECT_EQ(r.text(r.window(), "AXSubrole"), "AXSystemDialog");

    EXPECT_EQ(r.call("GetCapabilities").trimmed(), "(['actions', 'body', 'icon-static', 'inline-reply'],)");
    EXPECT_TRUE(r.call("GetServerInformation").startsWith("('vesk', 'vesk', "));

    Client monitor(r.bus, r.gdbus, {"monitor", "--address", r.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("Monitoring signals"));

    int exit = -1;
    r.bus.run(r.notifySend, {"-a", "Chat", "Anna", "See you at 6"}, &exit);
    EXPECT_EQ(exit, 0);
    ASSERT_EQ(r.banners().size(), 1);
    const AXElement banner = r.banners()[0];
    EXPECT_EQ(r.text(banner, "AXSubrole"), "AXNotificationCenterBanner");
    EXPECT_EQ(r.text(banner, "AXDescription"), "Chat, Anna, See you at 6");
    // Each field also by itself, so no reader cuts the description at its commas.
    const auto texts = r.tree.children(banner);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(r.text(texts[0], "AXIdentifier"), "app");
    EXPECT_EQ(r.text(texts[0], "AXValue"), "Chat");
    EXPECT_EQ(r.text(texts[1], "AXIdentifier"), "title");
    EXPECT_EQ(r.text(texts[1], "AXValue"), "Anna");
    EXPECT_EQ(r.text(texts[2], "AXValue"), "See you at 6");
    EXPECT_EQ(*r.tree.actionNames(banner).value, (QStringList{"AXPress", "AXCancel"}));

    EXPECT_EQ(r.tree.performAction(banner, QStringLiteral("AXCancel")), AXError::success);
    EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 1, uint32 2)"));
    EXPECT_TRUE(r.banners().isEmpty());
    // Closing what is already closed sends nothing more.
    r.call("CloseNotification", {"1"});
    EXPECT_EQ(r.tree.performAction(banner, QStringLiteral("AXCancel")), AXError::invalidUIElement);

    // Actions: the default one is the press; others are named; an unpaired key is ignored.
    // Markup is stripped; a critical notification stays until closed.
    const QByteArray reply = r.call("Notify", {"", "77", "", "<b>Bob</b>", "Fish &amp; chips",
                                               "['default', 'Open', 'later', 'Remind me', 'odd']",
                                               "{'desktop-entry': <'org.example.Chat'>, 'urgency': <byte 2>}", "1"});
    EXPECT_EQ(reply.trimmed(), "(uint32 2,)") << "an unknown replaces_id gets a new id";
    ASSERT_EQ(r.banners().size(), 1);
    const AXElement second = r.banners()[0];
    EXPECT_EQ(r.text(second, "AXDescription"), "Chat, Bob, Fish & chips") << "named by its desktop entry";
    EXPECT_EQ(*r.tree.actionNames(second).value, (QStringList{"AXPress", "AXCancel", "Name:Remind me"}));
    // Only a banner a reader took can expire; a marker with the same time-out, taken after it,
    // expires after the critical one would have.
    const QString taken = QString::fromLatin1(bannerTakenAttribute);
    EXPECT_EQ(r.tree.setAttribute(second, taken, true), AXError::success);
    r.call("Notify", {"Mail", "0", "", "Marker", "", "[]", "{}", "1"});
    ASSERT_EQ(r.banners().size(), 2);
    EXPECT_EQ(r.tree.setAttribute(r.banners()[1], taken, true), AXError::success);
    ASSERT_TRUE(monitor.waitFor("NotificationClosed (uint32 3, uint32 1)"));
    EXPECT_EQ(r.banners().size(), 1) << "critical: the time-out does not apply";

    EXPECT_EQ(r.tree.performAction(second, QStringLiteral("Name:Remind me")), AXError::success);
    EXPECT_TRUE(monitor.waitFor("ActionInvoked (uint32 2, 'later')"));
    EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 2, uint32 2)"));
    r.tree.performAction(second, QStringLiteral("AXPress"));

    // A client closing its own notification; a short time-out expiring, but only once a reader took
    // the banner: until then vesk holds the only copy.
    r.call("Notify", {"Mail", "0", "", "Invoice", "", "[]", "{}", "int32 -1"});
    r.call("CloseNotification", {"4"});
    EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 4, uint32 3)"));
    // The press on the closed banner came before these calls: it has had its turn.
    EXPECT_EQ(monitor.output.count("ActionInvoked"), 1);
    EXPECT_EQ(monitor.output.count("NotificationClosed (uint32 2"), 1);
    r.call("Notify", {"Mail", "0", "", "Soon gone", "", "[]", "{}", "50"});
    ASSERT_EQ(r.banners().size(), 1);
    EXPECT_EQ(r.tree.value(r.banners()[0], taken), AXValue(false));
    // A second one with the same time-out, taken at once, expires after the first would have.
    r.call("Notify", {"Mail", "0", "", "Marker", "", "[]", "{}", "50"});
    ASSERT_EQ(r.banners().size(), 2);
    EXPECT_EQ(r.tree.setAttribute(r.banners()[1], taken, true), AXError::success);
    ASSERT_TRUE(monitor.waitFor("NotificationClosed (uint32 6, uint32 1)"));
    EXPECT_FALSE(monitor.output.contains("NotificationClosed (uint32 5")) << "expired before it was taken";
    ASSERT_EQ(r.banners().size(), 1);
    EXPECT_EQ(r.tree.setAttribute(r.banners()[0], taken, true), AXError::success);
    EXPECT_TRUE(monitor.waitFor("NotificationClosed (uint32 5, uint32 1)"));
    EXPECT_TRUE(r.banners().isEmpty());
}

// The bus's calls are answered on the intake's own thread: here the main thread is held (it waits
// for each client without serving its loop) and every call is answered; what they ask applies in
// their order once the main thread turns, and what waits is known to be unread all along.
TEST(FreedesktopNotificationServer, AnswersWhileItsThreadIsHeldAndAppliesQueuedCallsInOrder)
{
    ServerRig r;
    if (!r.ready())
        return;
    r.startServer();
    Client monitor(r.bus, r.gdbus, {"monitor", "--address", r.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("Monitoring signals"));

    int exit = -1;
    const auto held = [&](const QString& method, const QStringList& arguments) {
        QProcess client;
        client.setProcessEnvironment(r.bus.environment());
        client.start(r.gdbus, QStringList{"call", "--address", r.bus.address, "--dest", "org.freedesktop.Notifications", "--object-path",
                                          "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications." + method}
                                  + arguments);
        client.waitForFinished(patienceMs);
        exit = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
        return client.readAllStandardOutput().trimmed();
    };
    const auto notify = [&](const char* summary, const char* replaces) {
        return held(QStringLiteral("Notify"), {"Chat", replaces, "", summary, "", "[]", "{}", "int32 -1"});
    };
    EXPECT_EQ(notify("Anna", "0"), "(uint32 1,)");
    EXPECT_EQ(notify("Anna again", "1"), "(uint32 1,)") << "the one still queued is replaced";
    EXPECT_EQ(notify("Bob", "0"), "(uint32 2,)");
    held(QStringLiteral("CloseNotification"), {"2"});
    EXPECT_EQ(exit, 0);
    EXPECT_TRUE(held(QStringLiteral("GetServerInformation"), {}).startsWith("('vesk', 'vesk', "));
    EXPECT_TRUE(r.banners().isEmpty()) << "nothing is shown before the main thread turns";
    const auto titles = [&] {
        QStringList out;
        for (const auto& u : r.server->unread())
            out << u.title;
        return out;
    };
    EXPECT_EQ(titles(), QStringList{"Anna again"}) << "the replacement in its place, the closed one gone";

    ASSERT_TRUE(monitor.waitFor("NotificationClosed (uint32 2, uint32 3)"));
    ASSERT_EQ(r.banners().size(), 1);
    EXPECT_EQ(r.text(r.banners()[0], "AXDescription"), "Chat, Anna again");
    EXPECT_EQ(titles(), QStringList{"Anna again"}) << "shown, but no reader took it";
    EXPECT_EQ(r.tree.setAttribute(r.banners()[0], QString::fromLatin1(bannerTakenAttribute), true), AXError::success);
    EXPECT_TRUE(titles().isEmpty());

    // Once it stops answering (the app quits), a call gets an error, not an id that nothing keeps.
    r.server->stopAnswering();
    EXPECT_TRUE(notify("Cleo", "0").isEmpty());
    EXPECT_NE(exit, 0);
    EXPECT_TRUE(titles().isEmpty());
}

// What waits for a reader follows each answer, take and close: a reader's take ends it (later texts
// for it go with the reader's activity), a replacement keeps its place, a call alert is the call
// side's, and one without a name of its own is named by its desktop entry.
TEST(FreedesktopNotificationServer, KnowsWhatWaitsForAReader)
{
    ServerRig r;
    if (!r.ready())
        return;
    r.startServer();
    const auto notify = [&](const char* summary, uint replaces = 0, const QVariantMap& hints = {}, const QString& app = QStringLiteral("Mail")) {
        return r.server->notify(app, replaces, QString::fromUtf8(summary), QString(), {}, hints, -1);
    };
    const auto titles = [&] {
        QStringList out;
        for (const auto& u : r.server->unread())
            out << u.title;
        return out;
    };
    const uint a = notify("A");
    const uint b = notify("B");
    const uint named = notify("Named", 0, {{QStringLiteral("desktop-entry"), QStringLiteral("org.example.Chat")}}, QString());
    EXPECT_EQ(titles(), (QStringList{"A", "B", "Named"}));
    EXPECT_EQ(r.server->unread().last().app, "Chat");
    QStringList apps = r.server->unreadList().apps();
    apps.sort();
    EXPECT_EQ(apps, (QStringList{"Chat", "Mail"}));

    ASSERT_EQ(r.tree.setAttribute(r.banners()[0], QString::fromLatin1(bannerTakenAttribute), true), AXError::success);
    notify("A again", a);
    notify("B again", b);
    EXPECT_EQ(titles(), (QStringList{"B again", "Named"}));
    notify("Ringing", b, {{QStringLiteral("category"), QStringLiteral("call.incoming")}});
    EXPECT_EQ(titles(), QStringList{"Named"});
    r.server->closeNotification(named);
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(r.server->unreadList().apps().isEmpty());
}

TEST(FreedesktopNotificationServer, CapsWhatAClientSends)
{
    ServerRig r;
    if (!r.ready())
        return;
    r.startServer();
    QStringList actions;
    for (int i = 0; i < 40; ++i)
        actions << QStringLiteral("k%1").arg(i) << QStringLiteral("Label %1").arg(i);
    const uint id = r.server->notify(QString(1000, u'a'), 0, QString(10000, u's'), QString(), actions,
                                     {{QStringLiteral("urgency"), QStringLiteral("2")}, {QStringLiteral("desktop-entry"), 5}}, 0);
    EXPECT_NE(id, 0u);
    const AXElement banner = r.banners().value(0);
    const QList<AXElement> fields = r.tree.children(banner);
    const auto field = std::find_if(fields.cbegin(), fields.cend(), [&](const AXElement& e) { return r.text(e, "AXIdentifier") == "title"; });
    ASSERT_NE(field, fields.cend());
    EXPECT_EQ(r.text(*field, "AXValue").size(), FreedesktopNotificationServer::maxTextLength);
    // The description holds the beginning of each field: a flood of long texts is not kept twice.
    EXPECT_EQ(r.text(banner, "AXDescription").size(), 2 * FreedesktopNotificationServer::descriptionPartLength + 2);
    EXPECT_EQ(r.tree.actionNames(banner).value->size(), 2 + FreedesktopNotificationServer::maxActions);
    EXPECT_EQ(FreedesktopNotificationServer::stripMarkup(QStringLiteral("<i>a</i> &lt;b&gt; <a href=\"x\">link</a>")),
              QStringLiteral("a <b> link"));
}

TEST(FreedesktopNotificationServer, LeavesTheNameToAnotherServerAndTakesItWhenItFrees)
{
    ServerRig r;
    if (!r.ready())
        return;
    auto holder = std::make_unique<Client>(r.bus, fixtureProgram(QStringLiteral("notification_server_holder")), QStringList{});
    ASSERT_TRUE(holder->waitFor("owned"));
    r.startServer();
    EXPECT_FALSE(r.server->ownsName());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return r.server->unavailableReason()
            == QStringLiteral("another notification server owns org.freedesktop.Notifications (holder-server)");
    }, patienceMs)) << r.server->unavailableReason().value_or("none").toStdString();

    QSignalSpy changed(r.server.get(), &FreedesktopNotificationServer::availabilityChanged);
    holder.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.server->ownsName(); }, patienceMs));
    EXPECT_FALSE(r.server->unavailableReason());
    EXPECT_GE(changed.size(), 1);

    // Switched off, the name is free for another server; switched on, taken back once it frees.
    r.server->setEnabled(false);
    holder = std::make_unique<Client>(r.bus, fixtureProgram(QStringLiteral("notification_server_holder")), QStringList{});
    ASSERT_TRUE(holder->waitFor("owned"));
    r.server->setEnabled(true);
    EXPECT_FALSE(r.server->ownsName());
    holder.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.server->ownsName(); }, patienceMs));
}

} // namespace vesk::test::freedesktop_notification_server_test
