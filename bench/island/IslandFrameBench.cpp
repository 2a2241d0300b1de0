// One island frame at 60 Hz: the clock moves 1/60 s, the animations step, and the whole island
// canvas is painted, while the island keeps moving between its resting and compact surfaces.
#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/island/views/IslandServices.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

// A screen without a notch: the floating island over a simulated 120 × 26 notch.
NotchGeometry plainScreen()
{
    NotchGeometry g;
    g.displayID = 1;
    g.screenFrame = QRectF(0, 0, 1920, 1080);
    g.visibleFrame = QRectF(0, 0, 1920, 1054);
    g.notchRect = QRectF(960 - 60, 1054, 120, 26);
    g.source = NotchGeometry::Source::simulated;
    return g;
}

Activity runningTimer()
{
    Activity a;
    a.id = QStringLiteral("timer");
    a.kind = ActivityKind::timer;
    a.category = ActivityCategory::live;
    a.title = QStringLiteral("Tea");
    a.icon = QStringLiteral("timer");
    a.state = ActivityState::active;
    a.createdAt = t0;
    TimerInfo info;
    info.duration = 300;
    info.endDate = t0.addSecs(240);
    a.payload = info;
    return a;
}

struct Presenter {
    Published<IslandSurface> surface;
    Published<std::optional<IslandPill>> pill;
    Published<std::optional<Activity>> primary;
    Published<std::optional<NowPlayingInfo>> music;
    Published<std::optional<Activity>> timer;
    Published<QList<Activity>> notifications;
    Published<QList<Activity>> earlier;
    Published<bool> quiet{false};

    PresenterSource source() { return {&surface, &pill, &primary, &music, &timer, &notifications, &earlier, &quiet}; }
};

void IslandFramePaint(benchmark::State& state)
{
    double now = 0;
    AnimationEngine engine{[&now] { return now; }};
    ManualScheduler scheduler;
    IslandModel model(plainScreen(), &engine);
    Presenter presenter;
    IslandServices services(scheduler);
    VeskIslandView view(services, model, presenter.source(), IslandActions{}, DropActions{}, IslandNeighbours{},
                        IslandViewEnvironment{scheduler.clockFrom(t0), false});
    const Activity timer = runningTimer();
    presenter.timer.set(timer);
    QImage image(VeskIslandView::canvasSize, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        // Every half second the island changes surface, so springs and fades are always running.
        if (frame % 30 == 0)
            presenter.surface.set((frame / 30) % 2 ? IslandSurface::compact(timer) : IslandSurface::resting());
        ++frame;
        now += 1.0 / 60;
        scheduler.advance(1.0 / 60);
        engine.tick();
        QCoreApplication::processEvents();
        image.fill(Qt::transparent);
        QPainter p(&image);
        view.scene()->render(&p, QRectF(image.rect()), QRectF(image.rect()));
    }
}
BENCHMARK(IslandFramePaint)->Name("island frame at 60 Hz")->Unit(benchmark::kMicrosecond);

} // namespace
