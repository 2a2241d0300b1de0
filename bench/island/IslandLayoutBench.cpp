// IslandLayout::compute: run on every animation frame and on every hit test.
#include "vesk/island/layout/IslandLayout.h"

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

// The floating island with a detached pill in its beat pose, a leaving pill, the neck and the echo:
// every branch of the layout taken.
IslandLayoutInput busyIsland()
{
    IslandLayoutInput in;
    in.notchHeight = 26;
    in.floating = true;
    in.arrival = 0.8;
    in.horizontalNudge = 3;
    in.metrics = VeskSurfaceMetrics::make(SurfaceBase{164, 26, 13, 8, 20, SurfaceBase::Style::compact}, true, true);
    in.targetMetrics = in.metrics;
    in.swipeNudge = 2;
    in.swipeStretch = 0.2;
    in.pill = IslandLayoutInput::Pill{QSizeF(180, 36), {LayerEffect{.scaleX = 1.05, .scaleY = 0.95, .dy = 4, .opacity = 0.9}}};
    in.leavingPills = {IslandLayoutInput::Pill{QSizeF(160, 36), {LayerEffect{.blur = 4, .opacity = 0.4}}}};
    in.neck = IslandLayoutInput::Neck{QSizeF(40, 12), 0.7};
    in.bubble = IslandLayoutInput::Bubble{true, 1, 0};
    return in;
}

void IslandLayoutCompute(benchmark::State& state)
{
    IslandLayoutInput in = busyIsland();
    int frame = 0;
    for (auto _ : state) {
        in.arrival = 0.5 + (frame++ % 60) / 120.0; // a moving input, as during an animation
        benchmark::DoNotOptimize(IslandLayout::compute(in));
    }
}
BENCHMARK(IslandLayoutCompute)->Name("IslandLayout::compute");

} // namespace
