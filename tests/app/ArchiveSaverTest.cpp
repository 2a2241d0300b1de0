#include "vesk/app/ArchiveSaver.h"

#include "vesk/core/ActivityManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace vesk::test::archive_saver_test {

using namespace vesk;

namespace {

Activity make(const QString& id, ActivityKind kind, ActivityState state)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.category = ActivityCategory::notification;
    a.state = state;
    return a;
}

QStringList ids(const QList<Activity>& list)
{
    QStringList out;
    for (const auto& a : list)
        out << a.id;
    return out;
}

} // namespace

TEST(ArchiveSaver, SelectsCurrentAndEarlierEntries)
{
    const QList<Activity> live = {
        make("n-idle", ActivityKind::notification, ActivityState::idle),
        make("n-visible", ActivityKind::notification, ActivityState::visible),
        make("call-missed", ActivityKind::call, ActivityState::missed),
        make("n-dismissed", ActivityKind::notification, ActivityState::dismissed),
        make("timer", ActivityKind::timer, ActivityState::active),
    };
    EXPECT_EQ(ids(ArchiveSaver::currentEntries(live)), (QStringList{"n-visible", "call-missed"}));
    const QList<Activity> history = {
        make("h-dismissed", ActivityKind::screenshot, ActivityState::dismissed),
        make("h-completed", ActivityKind::notification, ActivityState::completed),
        make("h-missed", ActivityKind::call, ActivityState::missed),
        make("h-expired", ActivityKind::notification, ActivityState::expired),
    };
    EXPECT_EQ(ids(ArchiveSaver::earlierEntries(history)), (QStringList{"h-dismissed", "h-expired"}));
}

TEST(ArchiveSaver, SavesOneSecondAfterTheLastChangeAndFlushesOnQuit)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager(scheduler, scheduler->clockFrom(QDateTime::currentDateTime()));
    std::vector<QStringList> saves;
    ArchiveSaver saver(manager, [&](const QList<Activity>& current, const QList<Activity>&, const ArchiveSaver::Unreads&) { saves.push_back(ids(current)); },
                       scheduler);
    // The first pair arrives on subscription and is saved a second later.
    scheduler->advance(1.0);
    ASSERT_EQ(saves.size(), 1u);

    Activity n = make("n1", ActivityKind::notification, ActivityState::visible);
    manager.upsert(n);
    scheduler->advance(0.6);
    n.title = QStringLiteral("changed");
    manager.upsert(n); // restarts the wait
    scheduler->advance(0.6);
    EXPECT_EQ(saves.size(), 1u);
    scheduler->advance(0.4);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves.back(), QStringList{"n1"});

    // A change in the last second before quitting is not lost.
    manager.upsert(make("n2", ActivityKind::notification, ActivityState::visible));
    EXPECT_TRUE(saver.hasPendingSave());
    saver.flush();
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves.back(), (QStringList{"n1", "n2"}));
    scheduler->advance(2.0); // the superseded debounce step does nothing
    EXPECT_EQ(saves.size(), 3u);
}

TEST(ArchiveSaver, ASteadyStreamOfChangesIsStillSaved)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager(scheduler, scheduler->clockFrom(QDateTime::currentDateTime()));
    std::vector<std::pair<double, qsizetype>> saves; // when, how many current entries
    ArchiveSaver saver(manager, [&](const QList<Activity>& current, const QList<Activity>&, const ArchiveSaver::Unreads&) {
        saves.emplace_back(scheduler->now(), current.size());
    }, scheduler);
    scheduler->advance(1.0);
    saves.clear();

    // A notification every 0.5 s for 20 s: the one-second wait alone would never end.
    for (int i = 0; i < 40; ++i) {
        manager.upsert(make(QStringLiteral("n%1").arg(i), ActivityKind::notification, ActivityState::visible));
        scheduler->advance(0.5);
    }
    ASSERT_GE(saves.size(), 3u);
    double previous = 1.0;
    for (const auto& [at, count] : saves) {
        EXPECT_LE(at - previous, ArchiveSaver::maxWaitSeconds + 0.5) << "saved at " << at;
        previous = at;
    }
    EXPECT_GE(saves.back().second, 30) << "each save holds what had arrived by then";

    // Once the stream stops, the last change is on disk within a second, and nothing is saved after.
    scheduler->advance(1.0);
    EXPECT_EQ(saves.back().second, 40);
    const std::size_t settled = saves.size();
    scheduler->advance(10.0);
    EXPECT_EQ(saves.size(), settled);
}

// The history keeps the day's newest 300; what that pushes out still reaches the archive, after
// the history's own entries, so the archive holds the whole day newest first.
TEST(ArchiveSaver, EntriesTheHistoryCapPushesOutAreStillSaved)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    const QDateTime now = QDateTime::currentDateTime();
    ActivityManager manager(scheduler, scheduler->clockFrom(now));
    QStringList earlier;
    ArchiveSaver saver(manager, [&](const QList<Activity>&, const QList<Activity>& e, const ArchiveSaver::Unreads&) { earlier = ids(e); }, scheduler);
    QStringList expected;
    for (int i = 0; i < 305; ++i) {
        Activity a = make(QStringLiteral("n-%1").arg(i), ActivityKind::notification, ActivityState::missed);
        a.createdAt = now;
        manager.upsert(a);
        manager.end(a.id, ActivityState::dismissed);
        expected.prepend(a.id);
    }
    ASSERT_EQ(manager.history().value().size(), 300);
    saver.flush();
    EXPECT_EQ(earlier, expected);

    // Restored at the next launch, the day is whole again in the next save.
    ActivityManager again(scheduler, scheduler->clockFrom(now));
    QList<Activity> archived;
    for (const QString& id : expected) {
        Activity a = make(id, ActivityKind::notification, ActivityState::dismissed);
        a.createdAt = a.updatedAt = now;
        archived << a;
    }
    QStringList resaved;
    ArchiveSaver saverAgain(again, [&](const QList<Activity>&, const QList<Activity>& e, const ArchiveSaver::Unreads&) { resaved = ids(e); }, scheduler);
    again.restoreArchive({}, archived);
    saverAgain.flush();
    EXPECT_EQ(resaved, expected);
}

// What was answered and is not an activity yet is saved with the current ones: taken on the main
// thread when a save is due and made into records where the save runs. With a writer queue the
// save runs there, and flush() returns once the file is written.
TEST(ArchiveSaver, SavesTheUnreadOffTheMainThread)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager(scheduler, scheduler->clockFrom(QDateTime::currentDateTime()));
    const auto mainThread = std::this_thread::get_id();
    struct Saved {
        QStringList current, unread;
        bool onMainThread;
    };
    std::vector<Saved> saves;
    ArchiveSaver saver(
        manager,
        [&](const QList<Activity>& current, const QList<Activity>&, const ArchiveSaver::Unreads& unread) {
            QStringList unreadIDs;
            for (const auto& u : unread)
                unreadIDs << u.id;
            saves.push_back({ids(current), unreadIDs, std::this_thread::get_id() == mainThread});
        },
        scheduler, ArchiveSaver::Writes::onQueue);
    QStringList unread{"u1"};
    std::vector<bool> madeOnMainThread;
    saver.setUnread([&] {
        return [&, taken = unread] {
            madeOnMainThread.push_back(std::this_thread::get_id() == mainThread);
            ArchiveSaver::Unreads out;
            for (const QString& id : taken)
                out.append({id, std::nullopt, std::nullopt, id, QString(), QDateTime::currentDateTime()});
            return out;
        };
    });
    manager.upsert(make("n1", ActivityKind::notification, ActivityState::visible));
    scheduler->advance(1.0);
    saver.flush();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.back().current, QStringList{"n1"});
    EXPECT_EQ(saves.back().unread, QStringList{"u1"});
    EXPECT_FALSE(saves.back().onMainThread);
    EXPECT_EQ(madeOnMainThread, std::vector<bool>{false});

    // The unread list changing is a change to save; what it held when the save was due is saved.
    unread << "u2";
    saver.unreadChanged();
    EXPECT_TRUE(saver.hasPendingSave());
    saver.flush();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves.back().unread, (QStringList{"u1", "u2"}));
}

} // namespace vesk::test::archive_saver_test
