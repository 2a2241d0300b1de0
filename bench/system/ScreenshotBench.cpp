// A new screenshot file until the screenshot activity holds it: the watcher's filter on the
// file-events delivery, the hop to the main thread, the provider's event and the controller's
// activity in the manager (the path from the file system to what the island shows).
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/platform/sim/SimFileEvents.h"
#include "vesk/platform/sim/SimFileOpener.h"
#include "vesk/platform/sim/SimPasteboard.h"
#include "vesk/system/ScreenshotActivityController.h"
#include "vesk/system/ScreenshotFileProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void ScreenshotFileToActivity(benchmark::State& state)
{
    QTemporaryDir folder;
    Defaults::screenCapture().write(Pref::ScreenCapture::location, folder.path());
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString original = folder.filePath(QStringLiteral("picture.png"));
    picture.save(original, "PNG");

    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager(scheduler);
    SimFileEvents events;
    SimPasteboard pasteboard;
    SimFileOpener opener;
    ScreenshotActivityController controller(manager, pasteboard, opener);
    ScreenshotFileProvider provider(events);
    provider.start([&](const SystemEvent& e) { controller.handle(e); });

    int n = 1;
    for (auto _ : state) {
        // A fresh file each time (the watcher reports each file once), made outside the timing.
        state.PauseTiming();
        const QString path = folder.filePath(QStringLiteral("Screenshot %1.png").arg(n++));
        QFile::copy(original, path);
        state.ResumeTiming();

        events.deliver(folder.path(), {path});
        const auto shown = [&] {
            const auto live = manager.activity(QStringLiteral("screenshot"));
            return live && live->artwork && live->artwork->fileURL() == QUrl::fromLocalFile(path);
        };
        while (!shown())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        benchmark::DoNotOptimize(manager.activities().value().size());
    }
    provider.stop();
}
BENCHMARK(ScreenshotFileToActivity)->Name("screenshot file → activity")->Unit(benchmark::kMillisecond);

} // namespace
