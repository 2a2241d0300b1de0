// Notification capture's hot paths: one look over Notification Center's windows, a notification
// arriving at the server until it is an activity, and loading a full day's archive.
#include "vesk/core/ActivityManager.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/notifications/BannerParser.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationArchive.h"
#include "vesk/platform/AccessibilityTree.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/sim/SimScreens.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

// Runs the event loop until `done` holds, checking every millisecond, for at most `limitMs`.
bool runLoopUntil(const std::function<bool()>& done, int limitMs)
{
    // A local loop keeps this thread's timers and queued calls running while the caller waits; a
    // plain sleep would hold up the very work that `done` is waiting for.
    QEventLoop loop;
    QTimer poll;
    // `done` is first asked on a timer tick, so a condition that already holds still costs about 1
    // ms, and every wait can end up to a tick late. Timings taken through this helper include
    // that.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    // The loop is the context object of this single shot, so when `done` ends the wait early the
    // pending timeout goes away with the loop and cannot reach a destroyed one.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more because the loop may have ended through the limit: false then means timed
    // out, while a condition that became true at the last moment still counts.
    return done();
}

// Three banner windows of ten banners each, as the notification server lays them out.
void NotificationLook(benchmark::State& state)
{
    AccessibilityTree tree;
    const AXElement nc = tree.addApplication(1, QStringLiteral("com.apple.notificationcenterui"));
    // 3 windows × 10 banners give the 30 that the timed loop checks for, so a change to either
    // count has to be made there too.
    for (int w = 0; w < 3; ++w) {
        const AXElement window = tree.addElement(nc);
        tree.setValue(window, QStringLiteral("AXRole"), QStringLiteral("AXWindow"));
        tree.setValue(window, QStringLiteral("AXSubrole"), QStringLiteral("AXSystemDialog"));
        for (int b = 0; b < 10; ++b) {
            const AXElement banner = tree.addElement(window);
            tree.setValue(banner, QStringLiteral("AXSubrole"), QStringLiteral("AXNotificationCenterBanner"));
            tree.setValue(banner, QStringLiteral("AXDescription"), QStringLiteral("Chat, Anna %1, See you at 6").arg(b));
            for (const char* id : {"title", "body"}) {
                const AXElement text = tree.addElement(banner);
                tree.setValue(text, QStringLiteral("AXRole"), QStringLiteral("AXStaticText"));
                tree.setValue(text, QStringLiteral("AXIdentifier"), QString::fromLatin1(id));
                tree.setValue(text, QStringLiteral("AXValue"), QStringLiteral("text %1").arg(b));
            }
        }
    }
    BannerParser parser(tree);
    for (auto _ : state) {
        // The scan gathers banners across the three windows, so it starts empty in each pass;
        // carried over, the second pass would hold 60 and fail the check.
        BannerScan scan;
        // This attribute read is part of the timed look, though the walk below takes its windows
        // from the tree's children; DoNotOptimize keeps the unused result from being dropped.
        const AXResult<AXValue> windows = tree.copyAttribute(nc, QStringLiteral("AXWindows"));
        benchmark::DoNotOptimize(windows);
        for (const AXElement& window : tree.children(nc))
            parser.collectBanners(window, 0, scan);
        // Guards against timing a look that finds nothing. SkipWithError only marks the run as
        // failed, so the loop has to be left explicitly.
        if (scan.banners.size() != 30) {
            state.SkipWithError("the look did not find the 30 banners");
            break;
        }
        benchmark::DoNotOptimize(scan);
    }
}
BENCHMARK(NotificationLook)->Name("look over 3 windows and 30 banners")->Unit(benchmark::kMicrosecond);

// Notify until the activity is listed: the server's tree, its observer, the reader's look 0.12 s
// later on the scan queue, the controller.
void NotifyToActivity(benchmark::State& state)
{
    AccessibilityTree tree;
    const QString connection = QStringLiteral("vesk-bench-none");
    {
        // No bus listens at this path, so nothing from the desktop's real bus gets in. Qt keeps a
        // named connection until it is disconnected by name, which is done after the enclosing
        // block has destroyed the server using it.
        FreedesktopNotificationServer server(tree, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), connection));
        tree.setUnavailableReason(std::nullopt); // served without a bus: the methods are called directly
        SimScreens screens;
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        IslandVisibility visibility;
        SimWorkspace workspace;
        SimSounds sounds;
        ActivityManager manager(std::make_shared<MainQueueScheduler>());
        NotificationActivityController controller(manager, tree, screens, visibility, workspace, sounds,
                                                  std::make_shared<MainQueueScheduler>());
        const auto runUntil = [](const std::function<bool()>& done) { return runLoopUntil(done, 30000); };
        // The reader's first look is waited for ahead of the timed loop, so start-up does not
        // count towards the first notification.
        if (!runUntil([&] { return controller.reader().primed(); })) {
            state.SkipWithError("the reader never looked");
            QDBusConnection::disconnectFromBus(connection);
            return;
        }
        int sent = 0;
        for (auto _ : state) {
            // Notifications are not closed between rounds, so the wait compares with the size just
            // before the call: with 5 activities listed, it ends when there are 6.
            const qsizetype before = manager.activities().value().size();
            server.notify(QStringLiteral("Chat"), 0, QStringLiteral("Anna %1").arg(++sent), QStringLiteral("See you at 6"), {}, {}, -1);
            if (!runUntil([&] { return manager.activities().value().size() > before; })) {
                state.SkipWithError("no activity within 30 s");
                break;
            }
        }
    }
    QDBusConnection::disconnectFromBus(connection);
}
BENCHMARK(NotifyToActivity)->Name("Notify → notification activity")->Unit(benchmark::kMillisecond);

// A burst of 200 Notify calls at once, until the last is listed: the server answers each at once,
// the reader takes them all in its next look.
void NotifyBurstToActivities(benchmark::State& state)
{
    AccessibilityTree tree;
    const QString connection = QStringLiteral("vesk-bench-burst");
    {
        FreedesktopNotificationServer server(tree, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), connection));
        tree.setUnavailableReason(std::nullopt);
        SimScreens screens;
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        IslandVisibility visibility;
        SimWorkspace workspace;
        SimSounds sounds;
        ActivityManager manager(std::make_shared<MainQueueScheduler>());
        NotificationActivityController controller(manager, tree, screens, visibility, workspace, sounds,
                                                  std::make_shared<MainQueueScheduler>());
        qint64 listed = 0;
        // The handler already in place is kept and called first. Replacing it outright would cut
        // banners off from whatever it does, and counting before it would end the wait while the
        // last banner is still being handled.
        const auto present = controller.reader().onBanner;
        controller.reader().onBanner = [&](const Banner& banner) {
            present(banner);
            ++listed;
        };
        const auto runUntil = [](const std::function<bool()>& done) { return runLoopUntil(done, 60000); };
        if (!runUntil([&] { return controller.reader().primed(); })) {
            state.SkipWithError("the reader never looked");
            QDBusConnection::disconnectFromBus(connection);
            return;
        }
        int sent = 0;
        for (auto _ : state) {
            // The target is relative because `listed` is never reset: a round that starts at 200
            // waits for 400.
            const qint64 target = listed + 200;
            for (int i = 0; i < 200; ++i)
                server.notify(QStringLiteral("Chat"), 0, QStringLiteral("Anna %1").arg(++sent), QStringLiteral("See you at 6"), {}, {}, -1);
            if (!runUntil([&] { return listed >= target; })) {
                state.SkipWithError("not all 200 listed within 60 s");
                break;
            }
            // Closing is kept out of the measurement. The loop below relies on ids that follow
            // `sent` from 1: after the second round `sent` is 400, and ids 201 to 400 are closed.
            state.PauseTiming();
            // Closed again, so every round starts from the same live count.
            for (uint id = uint(sent - 199); id <= uint(sent); ++id)
                server.closeNotification(id);
            // Waiting here also runs the event loop, so work queued by the closing is not charged
            // to the next burst.
            runUntil([&] { return server.liveCount() == 0; });
            state.ResumeTiming();
        }
    }
    QDBusConnection::disconnectFromBus(connection);
}
BENCHMARK(NotifyBurstToActivities)->Name("Notify ×200 burst → last activity listed")->Unit(benchmark::kMillisecond);

// One Notify call with 100, 1,000 and 10,000 notifications live: the same cost whatever the count.
void NotifyWithLiveNotifications(benchmark::State& state)
{
    AccessibilityTree tree;
    const QString connection = QStringLiteral("vesk-bench-live");
    {
        FreedesktopNotificationServer server(tree, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), connection));
        // The final argument is the expiry time, where 0 means never in the desktop notification
        // protocol; the N notifications therefore stay live for the whole run. Filling up happens
        // before timing starts.
        for (int i = 0; i < state.range(0); ++i)
            server.notify(QStringLiteral("Chat"), 0, QStringLiteral("Anna %1").arg(i), QStringLiteral("See you at 6"), {}, {}, 0);
        for (auto _ : state) {
            const uint id = server.notify(QStringLiteral("Chat"), 0, QStringLiteral("Ben"), QStringLiteral("Hello"), {}, {}, 0);
            // The new notification is closed untimed, which holds the count steady: with N = 100
            // it goes to 101 and back. Without this, N would grow with the number of iterations.
            // Processing events then clears queued work before the clock resumes.
            state.PauseTiming();
            server.closeNotification(id);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QDBusConnection::disconnectFromBus(connection);
}
BENCHMARK(NotifyWithLiveNotifications)->Name("Notify with N live")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A full day of 300 records, read back.
void ArchiveLoad(benchmark::State& state)
{
    // One moment stamps the records and is passed to both save and load, so their age as load sees
    // it stays zero however long the benchmark runs.
    const QDateTime now = QDateTime::currentDateTime();
    QList<Activity> earlier;
    for (int i = 0; i < 300; ++i) {
        Activity a;
        a.id = QStringLiteral("notification-%1").arg(i);
        a.createdAt = now;
        NotificationInfo info;
        info.appName = QStringLiteral("Chat");
        info.title = QStringLiteral("Anna");
        info.body = QStringLiteral("Message number %1").arg(i);
        info.date = now;
        a.payload = info;
        earlier << a;
    }
    // Saved once, outside the timing. All records go in as the earlier ones and the first list is
    // empty, which is why the check below counts only `loaded.earlier`.
    NotificationArchive::save({}, earlier, now);
    for (auto _ : state) {
        const ArchivedActivities loaded = NotificationArchive::load(now);
        if (loaded.earlier.size() != 300) {
            state.SkipWithError("the archive did not load its 300 records");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(ArchiveLoad)->Name("load a 300-record archive")->Unit(benchmark::kMillisecond);

} // namespace
