// The running application under a flood of notifications, in the worst shape a backlog takes: every
// call is waiting on the bus before the first is served. Every call is answered, every
// notification becomes an activity, the main thread never stalls long enough for the watchdog to
// sample it, and quitting at any point keeps every notification that was answered.
#include "app/AppTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <signal.h>
#include <functional>
#include <memory>

namespace vesk::test::notification_flood_app_test {

namespace {

constexpr int kPosted = 1500;

// The banners the reader has delivered so far, from its "notification banners: <n> new" lines.
int delivered(AppRun& run)
{
    static const QRegularExpression count(QStringLiteral("notification banners: (\\d+) new"));
    int total = 0;
    for (const QString& line : run.linesWith(QStringLiteral("notification banners: ")))
        if (const auto m = count.match(line); m.hasMatch())
            total += m.captured(1).toInt();
    return total;
}

// Waits while `count` rises toward `target`, on each `line` the app writes: a slow machine gets as
// long as the app keeps making progress, and the wait gives up after a whole patience without any.
int countReached(AppRun& run, const QString& line, int target, const std::function<int()>& count)
{
    int reached = count();
    QDeadlineTimer deadline(patienceMs);
    while (reached < target && run.waitFor(line, int(std::max<qint64>(1, deadline.remainingTime())))) {
        if (const int now = count(); now > reached) {
            reached = now;
            deadline.setRemainingTime(patienceMs);
        }
    }
    return count();
}

// Posts the flood while the app is stopped, so every call waits on the bus before the first is
// served; answers once the app runs again.
std::unique_ptr<Client> postAllAtOnce(AppRun& run)
{
    const qint64 pid = run.app.processId();
    ::kill(pid, SIGSTOP);
    auto poster = std::make_unique<Client>(run.bus, fixtureProgram(QStringLiteral("notify_flood")),
                                           QStringList{"post", QString::number(kPosted), QString::number(kPosted)});
    const bool queued = poster->waitFor(QByteArray("queued ") + QByteArray::number(kPosted) + '\n');
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(queued) << poster->output.constData();
    return poster;
}

// After the app ended: no hang file, and the titles of the notifications in its archive.
QSet<QString> archivedTitles(AppRun& run)
{
    EXPECT_TRUE(QDir(run.path(QStringLiteral("state/vesk/logs"))).entryList({QStringLiteral("hang-*")}).isEmpty())
        << "the main thread stalled";
    QFile archive(run.path(QStringLiteral("data/vesk/History/notifications.json")));
    EXPECT_TRUE(archive.open(QIODevice::ReadOnly));
    QSet<QString> titles;
    for (const QJsonValue& record : QJsonDocument::fromJson(archive.readAll()).array())
        titles.insert(record.toObject().value(QStringLiteral("title")).toString());
    return titles;
}

} // namespace

TEST(AppNotificationFlood, EveryNotificationOfAFloodIsAnsweredAndListed)
{
    AppRun run;
    VESK_REQUIRE(run.servicesReady(), "Xvfb, openbox, xdotool, ffmpeg, pulseaudio and dbus-daemon");
    run.start();
    ASSERT_FALSE(run.linesWith(QStringLiteral("capability notificationsRead: experimental")).isEmpty()) << run.trace.constData();

    const auto poster = postAllAtOnce(run);
    ASSERT_TRUE(poster->waitFor("answered ", patienceMs)) << run.trace.right(4000).constData();
    EXPECT_TRUE(poster->waitFor(QByteArray("answered ") + QByteArray::number(kPosted) + " errors 0\n")) << poster->output.constData();

    // Paced by what the reader reports: each look delivers what arrived since the last one.
    EXPECT_EQ(countReached(run, QStringLiteral("notification banners: "), kPosted, [&] { return delivered(run); }), kPosted);
    // Delivered a few per turn, they join the live list: its announcements name the newest and
    // count the rest.
    const auto listed = [&] {
        static const QRegularExpression before(QStringLiteral("… (\\d+) before"));
        const QStringList lines = run.linesWith(QStringLiteral("activities → … "));
        if (lines.isEmpty())
            return 0;
        const auto m = before.match(lines.constLast());
        return m.hasMatch() ? m.captured(1).toInt() + int(lines.constLast().count(QStringLiteral("notification-"))) : 0;
    };
    EXPECT_EQ(countReached(run, QStringLiteral("activities → … "), kPosted, listed), kPosted);

    run.app.terminate();
    ASSERT_TRUE(run.app.waitForFinished(patienceMs));
    const QSet<QString> titles = archivedTitles(run);
    EXPECT_EQ(titles.size(), kPosted);
    EXPECT_TRUE(titles.contains(QStringLiteral("Flood 1")) && titles.contains(QStringLiteral("Flood %1").arg(kPosted)));
}

// Quit as soon as the last call is answered, while the app is still handing the flood on: what
// became an activity and what still waited are all in the archive.
TEST(AppNotificationFlood, QuittingMidFloodKeepsEveryAnsweredNotification)
{
    AppRun run;
    VESK_REQUIRE(run.servicesReady(), "Xvfb, openbox, xdotool, ffmpeg, pulseaudio and dbus-daemon");
    run.start();
    const auto poster = postAllAtOnce(run);
    ASSERT_TRUE(poster->waitFor(QByteArray("answered ") + QByteArray::number(kPosted) + " errors 0\n", patienceMs))
        << poster->output.constData();
    run.app.terminate();
    ASSERT_TRUE(run.app.waitForFinished(patienceMs));
    EXPECT_EQ(archivedTitles(run).size(), kPosted) << run.trace.right(4000).constData();
}

} // namespace vesk::test::notification_flood_app_test
