// The event engine's enqueue-to-present path: a pill handed to the engine until the island
// presenter publishes it as the island's pill (the path a volume or battery change takes).
#include "vesk/core/ActivityManager.h"
#include "vesk/core/DropModel.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

struct Presented {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager{scheduler, scheduler->clockFrom(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC))};
    EventEngine engine{scheduler};
    HomeModel home;
    DropModel drop;
    ActivityPresenter presenter{manager, engine, &home, &drop, scheduler};
};

PillPresentation volumePill(int step)
{
    return PillPresentation{.sourceKey = QStringLiteral("volume"),
                            .symbol = QStringLiteral("speaker.wave.2.fill"),
                            .title = QStringLiteral("Volume %1 %").arg(step % 100),
                            .level = (step % 100) / 100.0};
}

// A pill from the source on show replaces it with a fresh hold and reaches the presenter at once.
void EventEngineEnqueueToPresent(benchmark::State& state)
{
    Presented island;
    island.engine.enqueue(volumePill(0));
    int step = 1;
    for (auto _ : state) {
        PillPresentation pill = volumePill(step++);
        const QUuid id = pill.id;
        island.engine.enqueue(std::move(pill));
        const auto& shown = island.presenter.pill().value();
        if (!shown || !shown->legacyPill() || shown->legacyPill()->id != id) {
            state.SkipWithError("the pill did not reach the presenter");
            break;
        }
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(EventEngineEnqueueToPresent)->Name("EventEngine::enqueue → presented");

} // namespace
