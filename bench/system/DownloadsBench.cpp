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
#include <QFile>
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
    DownloadsFolderProvider provider(events, scheduler, systemClock(), folder.path());
    provider.start([&](const SystemEvent& e) { controller.handle(e); });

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
        provider.watcher()->rescan();
        scheduler->advance(2.0);
        while (!list.items().value().isEmpty() || manager.activity(QStringLiteral("downloads")))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    provider.stop();
}
BENCHMARK(PartialFileToDownloadActivity)->Name("partial download → downloads activity")->Unit(benchmark::kMillisecond);

} // namespace
