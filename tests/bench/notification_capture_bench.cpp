// Times notification capture's hot paths: one look over Notification Center's windows, a notification
// arriving at the server until it is an activity, and loading a full day's archive.
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"
#include "vesk/island/shell/IslandVisibility.h"
#include "vesk/notifications/BannerParser.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationArchive.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/sim/SimScreens.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vesk;

namespace {

// Runs the work one time after another on the calling thread, timing each run separately, so a few
// slow runs don't pull the result up as they would a mean. `runs` must be at least 1, as the
// result is read from the list of times.
template <class Work>
double medianMilliseconds(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        // Nanoseconds to milliseconds: 2,500,000 ns becomes 2.5.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // The integer division picks the fifth smallest of 9 times (index 4); for an even count it
    // takes the upper of the middle two, index 100 of 200.
    return times[times.size() / 2];
}

// A time equal to the target passes. A miss only adds the word to the printed line; the exit code
// doesn't change.
void report(const char* what, double ms, double target)
{
    std::printf("%-52s %8.3f ms  (target %g ms)%s\n", what, ms, target, ms <= target ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is constructed, so it has to be set before that;
    // the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VESK_UNDER_TESTS", "1");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    QTemporaryDir root;
    FileLocations::setTestRoot(root.path());
    Defaults defaults(root.filePath(QStringLiteral("defaults.json")));
    // This hands over the address of a local, which is why the end of main puts null back before
    // `defaults` is destroyed.
    Defaults::installStandard(&defaults);

    // A look: three windows of ten banners each.
    {
        AccessibilityTree tree;
        const AXElement nc = tree.addApplication(1, QStringLiteral("com.apple.notificationcenterui"));
        for (int w = 0; w < 3; ++w) {
            const AXElement window = tree.addElement(nc);
            tree.setValue(window, QStringLiteral("AXSubrole"), QStringLiteral("AXSystemDialog"));
            for (int b = 0; b < 10; ++b) {
                const AXElement banner = tree.addElement(window);
                tree.setValue(banner, QStringLiteral("AXSubrole"), QStringLiteral("AXNotificationCenterBanner"));
                tree.setValue(banner, QStringLiteral("AXDescription"), QStringLiteral("Chat, Anna %1, See you at 6").arg(b));
                // Two texts per banner make 3 windows, 30 banners and 60 texts under the
                // application.
                for (const char* id : {"title", "body"}) {
                    const AXElement text = tree.addElement(banner);
                    tree.setValue(text, QStringLiteral("AXRole"), QStringLiteral("AXStaticText"));
                    tree.setValue(text, QStringLiteral("AXIdentifier"), QString::fromLatin1(id));
                    tree.setValue(text, QStringLiteral("AXValue"), QStringLiteral("text %1").arg(b));
                }
            }
        }
        BannerParser parser(tree);
        // Each run starts with an empty scan, so results don't pile up over the 200 runs. The
        // target is for all three windows together.
        report("look over 3 windows and 30 banners", medianMilliseconds(200, [&] {
                   BannerScan scan;
                   for (const AXElement& window : tree.children(nc))
                       parser.collectBanners(window, 0, scan);
               }), 2);
    }

    // Notify → activity, through the server's tree, the observer and the reader's scan queue.
    {
        AccessibilityTree tree;
        // Nothing listens at this path, so the connection fails and no desktop bus is involved;
        // the runs below call the server directly.
        FreedesktopNotificationServer server(tree, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), "none"));
        SimScreens screens;
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        IslandVisibility visibility;
        SimWorkspace workspace;
        SimSounds sounds;
        ActivityManager manager(std::make_shared<MainQueueScheduler>());
        NotificationActivityController controller(manager, tree, screens, visibility, workspace, sounds,
                                                  std::make_shared<MainQueueScheduler>());
        // Timing starts only once the reader is primed, which keeps start-up work out of the first
        // run. If that takes over 30 s, the program ends with status 1.
        if (!QTest::qWaitFor([&] { return controller.reader().primed(); }, 30000))
            return 1;
        int sent = 0;
        report("Notify → notification activity", medianMilliseconds(9, [&] {
                   // Activities from earlier runs may still be there, so arrival is judged by the
                   // count growing, not by its value.
                   const qsizetype before = manager.activities().value().size();
                   server.notify(QStringLiteral("Chat"), 0, QStringLiteral("Anna %1").arg(++sent), QStringLiteral("Hi"), {}, {}, -1);
                   // The wait runs the event loop and polls, so its polling interval is part of
                   // the time. A timed-out run still counts, at about 30 s; with 9 runs the median
                   // shows it once five have timed out.
                   if (!QTest::qWaitFor([&] { return manager.activities().value().size() > before; }, 30000))
                       std::printf("no activity within 30 s\n");
               }), 150);
    }

    // A day's archive of 300 records.
    {
        // One moment dates the records, the save and each load, so passing midnight during the run
        // changes nothing.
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
        NotificationArchive::save({}, earlier, now);
        report("load a 300-record archive", medianMilliseconds(50, [&] { NotificationArchive::load(now); }), 20);
    }
    Defaults::installStandard(nullptr);
    return 0;
}
