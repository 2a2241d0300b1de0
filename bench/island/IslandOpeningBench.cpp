// The island opening, played frame by frame as a user meets it: the resting island opens to the
// home panel (on its music tab, as a fresh launch shows it) or to a notification's card and closes
// again, or a notification's pill shows on it and goes. Each frame is what the panel does on one
// tick of its 60 Hz timer: the clock moves 1/60 s, the scheduler's due work and the animations step,
// posted work runs (the island evaluates what changed and makes the content it opens to), the whole
// canvas is painted and the window's drawn region is taken (the panel's shape on a desktop without a
// compositor).
//
// A frame must fit in a 60 Hz frame (16.7 ms). The first play of a process is reported apart: it
// meets cold caches (glyphs at each scale, the content's first layout and paint, memory not yet
// touched), which is what a user meets on the first click after launch; the faces and symbol
// outlines the app loads a second after launch are loaded here too. run-benchmarks.sh
// runs each play in a process of its own, so each first play is a real first time.
#include "vesk/core/HomeModel.h"
#include "vesk/core/Scheduler.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/home/views/HomeViews.h"
#include "vesk/island/drawing/VeskMaterial.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/music/views/MusicViews.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/notifications/ReplySuggestions.h"
#include "vesk/notifications/views/NotificationViews.h"
#include "vesk/platform/sim/SimPasteboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// Named apart: the other island benchmarks share a unity batch with this file.
namespace island_opening_bench {

using namespace vesk;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

// A screen without a notch, as on an X server: the floating island over a simulated notch.
NotchGeometry plainScreen()
{
    NotchGeometry g;
    g.displayID = 1;
    g.screenFrame = QRectF(0, 0, 1440, 900);
    g.visibleFrame = QRectF(0, 0, 1440, 874);
    g.notchRect = QRectF(720 - 92, 874, 184, 26);
    g.source = NotchGeometry::Source::simulated;
    return g;
}

Activity notification()
{
    NotificationInfo info;
    info.appName = QStringLiteral("Calendar");
    info.bundleID = QStringLiteral("org.gnome.Calendar");
    info.title = QStringLiteral("Design review at 3 pm");
    info.body = QStringLiteral("Room 4 — bring the printed drafts and the new colour samples");
    info.date = t0;
    Activity a;
    a.id = QStringLiteral("n1");
    a.kind = ActivityKind::notification;
    a.category = ActivityCategory::live;
    a.state = ActivityState::visible;
    a.title = info.title;
    a.subtitle = info.body;
    a.createdAt = t0;
    a.payload = info;
    return a;
}

struct Presenter {
    Published<IslandSurface> surface{IslandSurface::resting()};
    Published<std::optional<IslandPill>> pill;
    Published<std::optional<Activity>> primary;
    Published<std::optional<NowPlayingInfo>> music;
    Published<std::optional<Activity>> timer;
    Published<QList<Activity>> notifications;
    Published<QList<Activity>> earlier;
    Published<bool> quiet{false};

    PresenterSource source() { return {&surface, &pill, &primary, &music, &timer, &notifications, &earlier, &quiet}; }
};

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The island with the views the composition root registers for these surfaces.
struct Rig {
    double now = 0;
    AnimationEngine engine{[this] { return now; }};
    ManualScheduler scheduler;
    IslandModel model{plainScreen(), &engine};
    Presenter presenter;
    IslandServices services{scheduler};
    HomeModel home;
    SimPasteboard pasteboard;
    std::unique_ptr<ClipboardStore> clipboard;
    ReplyStatus replyStatus;
    ReplySuggestions suggestions{nullptr};
    AttachmentStore attachments;
    NotificationUI ui{replyStatus, suggestions, attachments};
    std::unique_ptr<VeskIslandView> view;
    QImage canvas{VeskIslandView::canvasSize, QImage::Format_ARGB32_Premultiplied};
    int pictures = 0;

    Rig()
    {
        // By the time the island shows, the app has loaded the font database and its default face
        // (a launched app has DejaVuSans.ttf and fontconfig's caches mapped before the first click).
        benchmark::DoNotOptimize(QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("vesk")));
        // A second after launch the app loads the faces and symbol outlines of the home panel's and
        // a card's first paint (AppDelegate); the first click comes after that. Nothing else is warm.
        HomeViews::warmUp();
        NotificationViews::warmUp();
        ClipboardStore::Environment clip;
        clip.pasteboard = &pasteboard;
        clip.scheduler = &scheduler;
        clip.now = scheduler.clockFrom(t0);
        clipboard = std::make_unique<ClipboardStore>(std::move(clip));

        MusicUI::Environment music;
        music.scheduler = &scheduler;
        music.clock = scheduler.clockFrom(t0);
        music.engine = &engine;
        music.art = std::make_shared<MusicUI::ArtCache>();
        music.visibility = &services.visibility;
        services.views.merge(MusicViews::viewSet(music));
        services.views.merge(HomeViews::make(&engine));

        NotificationViewEnvironment notes;
        notes.ui = &ui;
        notes.scheduler = &scheduler;
        notes.engine = &engine;
        notes.clock = scheduler.clockFrom(t0);
        services.views.merge(NotificationViews::viewSet(notes));

        HomeUI::Home::Inputs in;
        in.model = &home;
        in.clipboard = clipboard.get();
        in.notifications = &presenter.notifications;
        in.earlier = &presenter.earlier;
        in.timer = &presenter.timer;
        in.scheduler = &scheduler;
        in.now = scheduler.clockFrom(t0);
        in.engine = &engine;
        in.hiddenSections = [] { return QString(); };
        in.music = HomeUI::MusicTab::Inputs{&presenter.music, nullptr, music, nullptr};
        services.views.merge(HomeViews::makeHome(std::move(in)));

        IslandNeighbours neighbours;
        neighbours.notificationAmbientTint = [this](const Activity& a) { return ui.ambientTint(a); };
        view = std::make_unique<VeskIslandView>(services, model, presenter.source(), IslandActions{}, DropActions{},
                                                neighbours, IslandViewEnvironment{scheduler.clockFrom(t0), false});
        // The island at rest, as it shows before the first click.
        for (int i = 0; i < 3; ++i)
            frame();
    }

    struct Frame {
        double wallMs = 0;
        double cpuMs = 0; // this thread's time on a CPU
    };

    // Out of line, so a profiler can cut a run into frames (callgrind --dump-after=...Rig::frame()).
    [[gnu::noinline]] Frame frame()
    {
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        now += 1.0 / 60;
        scheduler.advance(1.0 / 60);
        engine.tick();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            view->scene()->render(&p, QRectF(canvas.rect()), QRectF(canvas.rect()));
        }
        benchmark::DoNotOptimize(view->visibleRegion());
        return {double(wall.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
    }

    struct Play {
        double worstMs = 0;    // the longest frame
        double worstCpuMs = 0; // the most CPU time a frame took
        int frames = 0;
        int slow = 0;          // frames longer than a 60 Hz frame
    };
    // After `change`, frames until the island has been still for a few (at most `limit`).
    void playFrames(const std::function<void()>& change, Play& play, int limit = 150)
    {
        // VESK_BENCH_FRAMES_DIR=<folder>: every frame of the plays is written there as a picture,
        // to compare how an opening looks.
        static const QString picturesTo = qEnvironmentVariable("VESK_BENCH_FRAMES_DIR");
        // VESK_BENCH_SLOW_MS=<ms>: every frame that took more CPU time than that is named on stderr.
        static const double slowMs = qEnvironmentVariable("VESK_BENCH_SLOW_MS").toDouble();
        static int changes = 0;
        ++changes;
        change();
        int still = 0;
        for (int i = 0; i < limit && still < 4; ++i) {
            const Frame f = frame();
            if (!picturesTo.isEmpty())
                canvas.save(QStringLiteral("%1/frame-%2.png").arg(picturesTo).arg(pictures++, 4, 10, QLatin1Char('0')));
            if (slowMs > 0 && f.cpuMs > slowMs)
                fprintf(stderr, "change %d frame %d: %.1f ms (CPU %.1f)\n", changes, i, f.wallMs, f.cpuMs);
            ++play.frames;
            play.slow += f.wallMs > 1000.0 / 60;
            play.worstMs = std::max(play.worstMs, f.wallMs);
            play.worstCpuMs = std::max(play.worstCpuMs, f.cpuMs);
            still = engine.isTicking() ? 0 : still + 1;
        }
    }
};

// What a play does: the change that opens (or shows) and the one that closes again.
struct Scenario {
    std::function<void(Rig&)> prepare;
    std::function<void(Rig&)> open;
    std::function<void(Rig&)> close;
};

Rig::Play play(Rig& rig, const Scenario& s)
{
    Rig::Play p;
    rig.playFrames([&] { s.open(rig); }, p);
    rig.playFrames([&] { s.close(rig); }, p);
    return p;
}

QString ms(double v) { return QString::number(v, 'f', 1); }

// One iteration is one whole play; its time is the play's worst frame. The first play of the
// process comes before the measured ones and is reported apart: what the first click meets.
void playOpening(benchmark::State& state, const std::string& name, const Scenario& scenario)
{
    // Only the process's first play meets cold caches; the benchmark may be run more than once.
    static std::string firstName;
    static Rig::Play firstPlay;
    Rig rig;
    if (scenario.prepare)
        scenario.prepare(rig);
    if (firstName.empty()) {
        firstName = name;
        firstPlay = play(rig, scenario);
    }
    const bool first = firstName == name;
    Rig::Play later;
    for (auto _ : state) {
        const Rig::Play p = play(rig, scenario);
        state.SetIterationTime(p.worstMs / 1e3);
        later.frames += p.frames;
        later.slow += p.slow;
        later.worstMs = std::max(later.worstMs, p.worstMs);
        later.worstCpuMs = std::max(later.worstCpuMs, p.worstCpuMs);
    }
    state.counters["worstFrameMs"] = later.worstMs;
    QString label = QStringLiteral("worst frame %1 ms (CPU %2), %3 of %4 frames over 16.7 ms")
                        .arg(ms(later.worstMs), ms(later.worstCpuMs))
                        .arg(later.slow)
                        .arg(later.frames);
    if (first) {
        state.counters["firstPlayWorstFrameMs"] = firstPlay.worstMs;
        label += QStringLiteral("; first play: worst frame %1 ms (CPU %2), %3 of %4 over")
                     .arg(ms(firstPlay.worstMs), ms(firstPlay.worstCpuMs))
                     .arg(firstPlay.slow)
                     .arg(firstPlay.frames);
    }
    state.SetLabel(label.toStdString());
}

void OpeningToHome(benchmark::State& state)
{
    playOpening(state, "home", {nullptr, [](Rig& r) { r.presenter.surface.set(IslandSurface::home(HomeTab::music)); },
                        [](Rig& r) { r.presenter.surface.set(IslandSurface::resting()); }});
}
BENCHMARK(OpeningToHome)->Name("island opening: home panel")->UseManualTime()->Unit(benchmark::kMillisecond);

void OpeningToCard(benchmark::State& state)
{
    playOpening(state, "card", {[](Rig& r) { r.presenter.notifications.set(QList<Activity>{notification()}); },
                        [](Rig& r) { r.presenter.surface.set(IslandSurface::detail(notification(), 0)); },
                        [](Rig& r) { r.presenter.surface.set(IslandSurface::resting()); }});
}
BENCHMARK(OpeningToCard)->Name("island opening: notification card")->UseManualTime()->Unit(benchmark::kMillisecond);

// A notification's pill shows on the resting island and goes again.
void NotificationPill(benchmark::State& state)
{
    playOpening(state, "pill", {nullptr, [](Rig& r) { r.presenter.pill.set(IslandPill::ofActivity(notification())); },
                        [](Rig& r) { r.presenter.pill.set(std::nullopt); }});
}
BENCHMARK(NotificationPill)->Name("island opening: notification pill")->UseManualTime()->Unit(benchmark::kMillisecond);

// The island's material and shadow drawn for a size not drawn before, as on every frame of an
// opening: the home panel's size on the floating island (scaled by 0.79 on screen).
VeskMaterial homeMaterial()
{
    VeskMaterial m;
    m.metrics.height = 181;
    m.metrics.bottomRadius = 32;
    m.metrics.earWidth = 10;
    m.metrics.glass = 1;
    m.bandHeight = 26;
    m.floating = true;
    m.ambient = QColor(255, 138, 91);
    return m;
}

void MaterialAtNewSize(benchmark::State& state)
{
    const VeskMaterial m = homeMaterial();
    int i = 0;
    for (auto _ : state) {
        const double d = (i++ % 97) * 0.25; // a new size every time, as the cache keeps the last two
        benchmark::DoNotOptimize(m.frostImage(QSizeF(448 + d, 181 + d / 2), 0.79));
    }
}
BENCHMARK(MaterialAtNewSize)->Name("island material at a new size (448 × 181)")->Unit(benchmark::kMicrosecond);

void ShadowAtNewSize(benchmark::State& state)
{
    const VeskMaterial m = homeMaterial();
    int i = 0;
    for (auto _ : state) {
        const double d = (i++ % 97) * 0.25;
        benchmark::DoNotOptimize(GlassDrawing::shadow(m.shape().path(QRectF(0, 0, 448 + d, 181 + d / 2)), 0.3, 18, 0.79));
    }
}
BENCHMARK(ShadowAtNewSize)->Name("island shadow at a new size (448 × 181)")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace island_opening_bench
