// The tour's card: its first open (made, laid out and painted once) and its gesture demo playing on
// the real event loop (the share of one core it takes).
#include "support/LiveFrames.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/onboarding/Onboarding.h"
#include "vesk/onboarding/views/WelcomeDetail.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace vesk;

namespace {

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Tour {
    std::shared_ptr<MainQueueScheduler> scheduler = std::make_shared<MainQueueScheduler>();
    ActivityManager manager{scheduler};
    Onboarding tour{scheduler};
    AnimationEngine engine{&monotonicSeconds};

    Tour() { tour.setManager(&manager); }

    WelcomeUI::Motion motion()
    {
        WelcomeUI::Motion m;
        m.scheduler = scheduler.get();
        m.seconds = &monotonicSeconds;
        m.engine = &engine;
        m.reduceMotion = [] { return false; };
        return m;
    }
    ActivityViewInput input() const
    {
        Activity a;
        a.id = QStringLiteral("welcome");
        a.kind = ActivityKind::welcome;
        return {a, QSizeF(185, 32)};
    }
};

void TourCardFirstOpen(benchmark::State& state)
{
    Tour t;
    QImage frame(480, 372, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        WelcomeUI::Detail detail(t.input(), t.tour, nullptr, t.motion());
        detail.resize(480, 372);
        detail.show();
        QApplication::processEvents();
        detail.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(TourCardFirstOpen)->Unit(benchmark::kMillisecond);

// The first card (its demo cycles through the six sample pills) shown in a window of its own.
void TourDemoLive(benchmark::State& state)
{
    Tour t;
    WelcomeUI::Detail detail(t.input(), t.tour, nullptr, t.motion());
    detail.resize(480, 372);
    detail.show();
    LiveFrames::settle();
    for (auto _ : state)
        LiveFrames::measure(state, {&detail}, 3.0);
}
BENCHMARK(TourDemoLive)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
