// What a user sees of notifications in the running application, under a window manager: a sender's
// own actions on its card, whatever its desktop entry, and a click on one reaches the sender; a
// notification its sender replaces with new texts is presented again; a quick burst is listed
// newest first.
#include "NotificationAppRun.h"

namespace vesk::test::notification_card_app_test {

using namespace vesk;
using namespace vesk::test;

namespace {

struct CardRun : NotificationAppRun {
    QString notifySend = findTool("notify-send");

    bool readyWithWindowManager() const { return ready() && !notifySend.isEmpty(); }
    // The rig's desktop has its window manager from the start.
    void startWithWindowManager() { start(); }

    // Opens the pill's card with one click and waits until it rests where it is drawn.
    bool openCardAtRest(QPoint pill)
    {
        return clickAt(pill) && waitFor(QStringLiteral("→ expanded"))
               && waitFor(QStringLiteral("island: expanded at rest (detail-notification-"));
    }

    // A point of the notification card (368 points wide, origin at its top left) on the screen:
    // the floating island draws its surfaces at 80 % below its 10-point top padding, centred on
    // the panel; the panel's place comes from the last "geometry" line.
    std::optional<QPoint> onCard(QPointF inCard)
    {
        const auto top = panelTopCentre();
        if (!top)
            return std::nullopt;
        return QPoint(qRound(top->x() + (inCard.x() - 184) * 0.8), qRound(top->y() + (10 + inCard.y()) * 0.8));
    }
    // The panel's x and width; its y runs up from the bottom of the screen.
    std::optional<QPoint> panelTopCentre()
    {
        static const QRegularExpression panel(QStringLiteral(R"(panel=\{\{([\d.-]+), ([\d.-]+)\}, \{([\d.]+), ([\d.]+)\}\})"));
        const QStringList geometry = linesWith(QStringLiteral("geometry "));
        const auto g = geometry.isEmpty() ? QRegularExpressionMatch() : panel.match(geometry.last());
        if (!g.hasMatch())
            return std::nullopt;
        const double top = screen.height() - g.captured(2).toDouble() - g.captured(4).toDouble();
        return QPoint(qRound(g.captured(1).toDouble() + g.captured(3).toDouble() / 2), qRound(top));
    }

    // Identifiers after "<prefix>" in the last trace line that names `count` notifications.
    QStringList lastNaming(const QString& prefix, qsizetype count)
    {
        static const QRegularExpression id(QStringLiteral("notification-[0-9A-F-]+"));
        QStringList found;
        (void)QTest::qWaitFor([&] {
            const QStringList lines = linesWith(prefix);
            for (qsizetype i = lines.size() - 1; i >= 0; --i) {
                QStringList ids;
                for (auto it = id.globalMatch(lines[i]); it.hasNext();)
                    ids << it.next().captured(0);
                if (ids.size() == count) {
                    found = ids;
                    return true;
                }
            }
            return false;
        }, patienceMs);
        return found;
    }
};

} // namespace

// notify-send with actions and no desktop entry: its card offers them, and a click on one is the
// server's ActionInvoked with the action's key, which the waiting notify-send prints.
TEST(NotificationCardApp, ASendersActionsAreOfferedAndAClickReachesIt)
{
    CardRun a;
    VESK_REQUIRE(a.readyWithWindowManager(), "Xvfb, openbox, pulseaudio, dbus-daemon, gdbus, notify-send and xdotool");
    a.startWithWindowManager();
    Client monitor(a.bus, a.gdbus, {"monitor", "--address", a.bus.address, "--dest", "org.freedesktop.Notifications"});
    ASSERT_TRUE(monitor.waitFor("org.freedesktop.Notifications is owned by"));

    Client sender(a.bus, a.notifySend, {"-a", "Smith, John", "-A", "snooze=Snooze", "-A", "open=Open event", "Standup", "in 5 minutes"});
    ASSERT_FALSE(a.waitForVisibleNotification().isEmpty()) << a.trace.constData();
    const auto pill = a.pillOnScreen();
    ASSERT_TRUE(pill) << a.trace.constData();
    ASSERT_TRUE(a.openCardAtRest(pill->center())) << a.trace.constData();
    // The first chip, "Snooze", in the row above the card's Clear.
    const auto snooze = a.onCard(QPointF(50, 165));
    ASSERT_TRUE(snooze) << a.trace.constData();
    ASSERT_TRUE(a.clickAt(*snooze)) << a.trace.constData();
    EXPECT_TRUE(sender.waitFor("snooze")) << sender.output.constData() << a.trace.constData();
    EXPECT_TRUE(monitor.waitFor("'snooze')")) << monitor.output.constData();
    EXPECT_TRUE(monitor.output.contains("ActionInvoked")) << monitor.output.constData();
    EXPECT_TRUE(monitor.waitFor("NotificationClosed")) << monitor.output.constData();
    EXPECT_TRUE(a.waitFor(QStringLiteral("notification app action (Smith, John): banner"))) << a.trace.constData();
}

// "Backup running 10 %" → "60 %" → "Backup finished" under one id: each new text is presented
// again as the one activity.
TEST(NotificationCardApp, ANotificationReplacedWithNewTextsIsPresentedAgain)
{
    CardRun a;
    VESK_REQUIRE(a.readyWithWindowManager(), "Xvfb, openbox, pulseaudio, dbus-daemon, gdbus, notify-send and xdotool");
    a.startWithWindowManager();
    const auto post = [&](const QString& replaces, const QString& summary, const QString& body) {
        const auto out = a.call({"org.freedesktop.Notifications.Notify", "Backup", "uint32 " + replaces, "", summary, body, "[]", "{}", "int32 0"});
        return QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(out.value_or(QString())).captured(1);
    };
    const QString id = post(QStringLiteral("0"), QStringLiteral("Backup running"), QStringLiteral("10 %"));
    ASSERT_FALSE(id.isEmpty()) << a.callError.toStdString() << a.trace.constData();
    const QString activity = a.waitForVisibleNotification();
    ASSERT_FALSE(activity.isEmpty()) << a.trace.constData();
    // Back in the list, at rest.
    ASSERT_TRUE(a.waitFor(activity + QStringLiteral(":missed"))) << a.trace.constData();

    for (const QString& text : {QStringLiteral("60 %"), QStringLiteral("done")}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(post(id, text == QLatin1String("done") ? QStringLiteral("Backup finished") : QStringLiteral("Backup running"), text), id)
            << a.callError.toStdString();
        ASSERT_TRUE(a.waitFor(QStringLiteral("notification banners: 1 changed"))) << a.trace.constData();
        EXPECT_TRUE(a.waitFor(QStringLiteral("presenter pill → activity-") + activity)) << a.trace.constData();
        EXPECT_TRUE(a.waitFor(activity + QStringLiteral(":visible"))) << a.trace.constData();
        EXPECT_TRUE(a.waitFor(activity + QStringLiteral(":missed"))) << a.trace.constData();
    }
    EXPECT_EQ(a.lastNaming(QStringLiteral("activities → "), 1), QStringList{activity}) << "still the one activity";
}

// Five notifications sent one after another within moments: the activity list names them newest
// first, the reverse of their arrival.
TEST(NotificationCardApp, AQuickBurstIsListedNewestFirst)
{
    CardRun a;
    VESK_REQUIRE(a.readyWithWindowManager(), "Xvfb, openbox, pulseaudio, dbus-daemon, gdbus, notify-send and xdotool");
    a.startWithWindowManager();
    for (int i = 1; i <= 5; ++i)
        a.bus.run(a.notifySend, {"-a", "Burst", QStringLiteral("Quick message %1").arg(i), "Hello"});
    const QStringList arrived = a.lastNaming(QStringLiteral("activities → "), 5);
    ASSERT_EQ(arrived.size(), 5) << a.trace.constData();
    const QStringList listed = a.lastNaming(QStringLiteral("activity list → "), 5);
    QStringList newestFirst = arrived;
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(listed, newestFirst) << a.trace.constData();
}

} // namespace vesk::test::notification_card_app_test
