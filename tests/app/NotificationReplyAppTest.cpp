// Replies in the running application: a chat client posts an answerable notification on the private
// bus, the user opens its card on the island and answers it with the keyboard; the reply reaches
// the client as the server's signal, or, once the client has closed the notification, the island
// tells that it was not sent and offers to try again.
#include "NotificationAppRun.h"

namespace vesk::test::notification_reply_app_test {

using namespace vesk;
using namespace vesk::test;

TEST(NotificationReplyApp, AReplyTypedInTheCardReachesTheSender)
{
    NotificationAppRun a;
    VESK_REQUIRE(a.ready(), "Xvfb, pulseaudio, dbus-daemon, gdbus and xdotool");
    a.installChat();
    a.start();
    Client monitor(a.bus, a.gdbus, {"monitor", "--address", a.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("org.freedesktop.Notifications is owned by"));

    const QString id = a.notify();
    ASSERT_FALSE(id.isEmpty()) << a.callError.toStdString() << a.trace.constData();
    ASSERT_FALSE(a.waitForVisibleNotification().isEmpty()) << a.trace.constData();
    const auto pill = a.pillOnScreen();
    ASSERT_TRUE(pill) << a.trace.constData();
    ASSERT_TRUE(a.openCard(pill->center())) << a.trace.constData();
    // While the reply field holds the keyboard the island still follows the pointer, and the keys
    // stay with the field once the pointer has left it.
    ASSERT_TRUE(a.moveTo(QPoint(10, 700)));
    ASSERT_TRUE(a.waitForPointer(false)) << a.trace.constData();
    const QString beforeTyping = a.keyboardReport();
    ASSERT_TRUE(a.typeReply(QStringLiteral("On my way")));
    ASSERT_TRUE(monitor.waitFor("NotificationReplied (uint32 " + id.toLatin1() + ", 'On my way')"))
        << monitor.output.constData() << a.trace.constData() << "before typing, " << beforeTyping.toStdString() << "now, "
        << a.keyboardReport().toStdString();
    EXPECT_TRUE(a.waitFor(QStringLiteral("banner reply (Chat): sent"))) << a.trace.constData();
}

TEST(NotificationReplyApp, AReplySentAsTheCardClosesStillReachesTheSender)
{
    NotificationAppRun a;
    VESK_REQUIRE(a.ready(), "Xvfb, pulseaudio, dbus-daemon, gdbus and xdotool");
    a.installChat();
    a.start();
    Client monitor(a.bus, a.gdbus, {"monitor", "--address", a.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("org.freedesktop.Notifications is owned by"));

    const QString id = a.notify();
    ASSERT_FALSE(id.isEmpty()) << a.callError.toStdString() << a.trace.constData();
    ASSERT_FALSE(a.waitForVisibleNotification().isEmpty()) << a.trace.constData();
    const auto pill = a.pillOnScreen();
    ASSERT_TRUE(pill) << a.trace.constData();
    ASSERT_TRUE(a.openCard(pill->center())) << a.trace.constData();
    // Return, then Escape a few milliseconds later: the card goes while its send is still waiting
    // for the paper plane to fly.
    ASSERT_TRUE(a.xdotool({"type", "--delay", "60", "Be right there"}));
    ASSERT_TRUE(a.xdotool({"key", "--delay", "5", "Return", "Escape"}));
    ASSERT_TRUE(a.waitFor(QStringLiteral("(escape)"))) << a.trace.constData();
    ASSERT_TRUE(monitor.waitFor("NotificationReplied (uint32 " + id.toLatin1() + ", 'Be right there')"))
        << monitor.output.constData() << a.trace.constData();
    EXPECT_TRUE(a.waitFor(QStringLiteral("banner reply (Chat): sent"))) << a.trace.constData();
}

TEST(NotificationReplyApp, AReplyToANotificationClosedMeanwhileIsNotSent)
{
    NotificationAppRun a;
    VESK_REQUIRE(a.ready(), "Xvfb, pulseaudio, dbus-daemon, gdbus and xdotool");
    a.installChat();
    a.start();
    Client monitor(a.bus, a.gdbus, {"monitor", "--address", a.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("org.freedesktop.Notifications is owned by"));

    const QString id = a.notify();
    ASSERT_FALSE(id.isEmpty()) << a.callError.toStdString() << a.trace.constData();
    const QString activity = a.waitForVisibleNotification();
    ASSERT_FALSE(activity.isEmpty()) << a.trace.constData();
    const auto pill = a.pillOnScreen();
    ASSERT_TRUE(pill) << a.trace.constData();
    ASSERT_TRUE(a.openCard(pill->center())) << a.trace.constData();
    ASSERT_TRUE(a.closeNotification(id)) << a.callError.toStdString();
    ASSERT_TRUE(monitor.waitFor("NotificationClosed (uint32 " + id.toLatin1()))
        << monitor.output.constData() << (a.trace += a.app.readAllStandardError()).constData();
    ASSERT_TRUE(a.typeReply(QStringLiteral("No")));

    // Nothing leaves; the notification comes back as the "Not sent" pill, whose round button on
    // its right end tries again, with the same outcome.
    const QString failed = QStringLiteral("banner reply (Chat): banner gone, no list");
    ASSERT_TRUE(a.waitFor(failed)) << a.trace.constData();
    const auto notSent = a.pillOnScreen();
    ASSERT_TRUE(notSent) << a.trace.constData();
    ASSERT_TRUE(a.waitFor(activity + QStringLiteral(":visible"))) << a.trace.constData();
    ASSERT_TRUE(a.clickAt(QPoint(notSent->right() - notSent->height() / 2, notSent->center().y()))) << a.trace.constData();
    EXPECT_TRUE(a.waitFor(failed)) << a.trace.constData();
    EXPECT_TRUE(a.waitFor(activity + QStringLiteral(":visible"))) << a.trace.constData();
    // The server's signals reach the monitor in the order it sent them: once it has told of a later
    // notification's close, no reply from either attempt can still be on its way.
    const QString later = a.notify();
    ASSERT_FALSE(later.isEmpty()) << a.callError.toStdString() << a.trace.constData();
    ASSERT_TRUE(a.closeNotification(later)) << a.callError.toStdString();
    ASSERT_TRUE(monitor.waitFor("NotificationClosed (uint32 " + later.toLatin1() + ",")) << monitor.output.constData();
    EXPECT_FALSE(monitor.output.contains("NotificationReplied")) << monitor.output.constData();
}

} // namespace vesk::test::notification_reply_app_test
