// A new partial download until the "downloads" activity is live: the folder change on the
// file-events delivery, the hop to the main thread, the watcher's listing, the provider's event and
// the batch controller's activity in the manager. Each round starts from an empty folder and no
// batch, so the measured path is always the first report of a download.
#include "vesk/core/ActivityManager.h"
#include "vesk/platform/sim/SimFileEvents.h"
#include "vesk/platform/sim/SimFileOpener.h"
#include "vesk/platform/sim/SimFileReveal.h"
#include "vesk/system/downloads/DownloadActivityController.h"
#include "vesk/system/downloads/DownloadsFolderProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void PartialFileToDownloadActivity(benchmark::State& state)
{
    QTemporaryDir folder;
    // A folder with some finished files in it, as download folders are.
    for (int i = 0; i < 200; ++i) {
        QFile f(folder.filePath(QStringLiteral("file %1.pdf").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager(scheduler);
    SimFileEvents events;
    SimFileOpener opener;
    SimFileReveal reveal;
    DownloadList list;
    DownloadActivityController controller(manager, list, opener, reveal, folder.path());
    DownloadsFolderProvider provider(events, systemClock(), folder.path());
    provider.start([&](const SystemEvent& e) { controller.handle(e); });
    provider.syncWithWatcher([](DownloadWatcher*) {}); // watching from here

    int n = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder.filePath(QStringLiteral("report %1.pdf.crdownload").arg(n++));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
        f.close();
        state.ResumeTiming();

        events.deliver(folder.path(), {path});
        while (!manager.activity(QStringLiteral("downloads")))
            QCoreApplication::processEvents(QEventLoop::AllEvents);

        // Back to no download and no batch, outside the timing.
        state.PauseTiming();
        QFile::remove(path);
        manager.end(QStringLiteral("downloads"), ActivityState::dismissed);
        events.deliver(folder.path(), QList<FolderChange>{{FolderChange::Kind::removed, path, 0}});
        // The watcher decides on a vanished partial 1.5 s later, on its own clock.
        while (!list.items().value().isEmpty() || manager.activity(QStringLiteral("downloads"))) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            scheduler->advance(0.05);
        }
        state.ResumeTiming();
    }
    provider.stop();
}
BENCHMARK(PartialFileToDownloadActivity)
    ->Name("partial download → downloads activity")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The main thread while a download runs in a folder of 100,000 files: the watcher re-reads the
// folder at every change batch and once a second. The figure is the longest gap between turns of
// the main loop over 4 s of watching (a 5 ms timer marks each turn).
void MainThreadWhileAFullFolderIsWatched(benchmark::State& state)
{
    QTemporaryDir folder;
    for (int i = 0; i < 100000; ++i)
        QFile(folder.filePath(QStringLiteral("file %1.bin").arg(i))).open(QIODevice::WriteOnly);
    const QString partial = folder.filePath(QStringLiteral("big.iso.part"));
    QFile(partial).open(QIODevice::WriteOnly);
    SimFileEvents events;
    DownloadsFolderProvider provider(events, systemClock(), folder.path());
    int reports = 0;
    provider.start([&](const SystemEvent&) { ++reports; });
    provider.syncWithWatcher([](DownloadWatcher*) {}); // watching from here

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer turn;
        turn.setTimerType(Qt::PreciseTimer);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        // The download grows and the folder's events come in batches, as inotify delivers them.
        QTimer grow;
        QObject::connect(&grow, &QTimer::timeout, [&] {
            QFile f(partial);
            f.open(QIODevice::Append);
            f.write(QByteArray(64 * 1024, 'x'));
            f.close();
            events.deliver(folder.path(), QList<FolderChange>{{FolderChange::Kind::changed, partial, 0}});
        });
        turn.start(5);
        grow.start(300);
        while (clock.elapsed() < 4000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        state.counters["longest_stall_ms"] = double(longest);
    }
    provider.stop();
    state.counters["reports"] = reports;
}
BENCHMARK(MainThreadWhileAFullFolderIsWatched)
    ->Name("main thread, 100,000-file Downloads folder")
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
