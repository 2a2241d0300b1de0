#pragma once

#include "vesk/island/model/IslandJiggle.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/island/views/CardSwipe.h"
#include "vesk/island/views/IslandViews.h"
#include "vesk/island/views/PillView.h"

namespace vesk {

class Scheduler;
class SessionEvents;

// What the whole island shares, made once by the composition root and handed to the views that
// need a piece of it (tests make their own). The areas that follow the island register with it at
// launch: their views in `views`, the pills' attachment map and celebration in `pills`. Main thread
// only.
class IslandServices final {
public:
    // `timing` (and `session`, when given) outlive the services; `visibility` follows `session`.
    explicit IslandServices(Scheduler& timing, SessionEvents* session = nullptr);
    IslandServices(const IslandServices&) = delete;
    IslandServices& operator=(const IslandServices&) = delete;

    Scheduler& scheduler;
    IslandVisibility visibility;
    IslandJiggle jiggle;
    CardSwipe cardSwipe;
    PillServices pills;
    IslandViews views;
};

} // namespace vesk
