// The running application under a flood of notifications posted as fast as a client can: every
// call is answered, every notification becomes an activity, and the main thread never stalls long
// enough for the watchdog to sample it.
#include "app/AppTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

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

} // namespace

TEST(AppNotificationFlood, EveryNotificationOfAFloodIsAnsweredAndListed)
{
    AppRun run;
    if (!run.servicesReady())
        return;
    run.start();
    ASSERT_FALSE(run.linesWith(QStringLiteral("capability notificationsRead: experimental")).isEmpty()) << run.trace.constData();

    Client poster(run.bus, fixtureProgram(QStringLiteral("notify_flood")), {"post", QString::number(kPosted)});
    ASSERT_TRUE(poster.waitFor("answered ", patienceMs)) << run.trace.right(4000).constData();
    EXPECT_TRUE(poster.waitFor(QByteArray("answered ") + QByteArray::number(kPosted) + " errors 0\n")) << poster.output.constData();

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
    EXPECT_TRUE(QDir(run.path(QStringLiteral("state/vesk/logs"))).entryList({QStringLiteral("hang-*")}).isEmpty())
        << "the main thread stalled";
    QFile archive(run.path(QStringLiteral("data/vesk/History/notifications.json")));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QJsonArray records = QJsonDocument::fromJson(archive.readAll()).array();
    QSet<QString> titles;
    for (const QJsonValue& record : records)
        titles.insert(record.toObject().value(QStringLiteral("title")).toString());
    EXPECT_EQ(titles.size(), kPosted);
    EXPECT_TRUE(titles.contains(QStringLiteral("Flood 1")) && titles.contains(QStringLiteral("Flood %1").arg(kPosted)));
}

} // namespace vesk::test::notification_flood_app_test
