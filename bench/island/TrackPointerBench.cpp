// Pointer tracking runs for every pointer move anywhere on the desktop: one move over the island
// or away from it, through the global input port to the controller's tracking.
#include "vesk/core/ActivityManager.h"
#include "vesk/core/DropModel.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/island/shell/NotchWindowController.h"
#include "vesk/platform/sim/SimGlobalInput.h"
#include "vesk/platform/sim/SimPanelWindow.h"
#include "vesk/platform/sim/SimScreens.h"

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void trackPointer(benchmark::State& state)
{
    SimScreens screens;
    screens.setScreens({SimScreens::notchedLaptop(1)});
    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager activities(scheduler, scheduler->clockFrom(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC)));
    EventEngine events(scheduler);
    HomeModel home;
    DropModel drop;
    ActivityPresenter presenter(activities, events, &home, &drop, scheduler);
    SimGlobalInput input;
    NotchWindowController::Platform platform;
    platform.screens = &screens;
    platform.makePanel = [] { return std::make_unique<SimPanelWindow>(); };
    platform.input = &input;
    platform.scheduler = scheduler.get();
    NotchWindowController::Hooks hooks;
    hooks.presenter = &presenter;
    hooks.home = &home;
    hooks.events = &events;
    hooks.updateRestingIslands = [](const NotchGeometry&, NotchGeometryService::Activation) {};
    NotchWindowController controller(std::move(platform), &activities, &drop, std::move(hooks));
    controller.installMonitors();
    controller.model().islandRect.set(QRectF(270, 0, 220, 37)); // on screen 646–866, 945–982
    controller.model().pillRect.set(QRectF(300, 50, 160, 40));

    // Half the moves over the island, half away from it: hover and the accepted region flip.
    const QPointF points[] = {{700, 960}, {300, 400}, {760, 970}, {1200, 500}};
    std::size_t i = 0;
    for (auto _ : state) {
        input.moveTo(points[i++ & 3]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(trackPointer);
