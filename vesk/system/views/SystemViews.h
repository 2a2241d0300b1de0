#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/island/views/IslandViews.h"

#include <functional>

namespace vesk {

class AnimationEngine;
class ArtworkStore;
class Scheduler;

// The island views of the system activities, as one set the composition root merges into the
// island's views: the screenshot, timer and recording kinds, the volume display and the recording
// dot of the compact strip.
namespace SystemViews {

struct Context {
    Scheduler* scheduler = nullptr; // required
    Clock clock = systemClock();
    AnimationEngine* engine = nullptr;
    ArtworkStore* artwork = nullptr;
    // Follows the count of screenshots copied to the clipboard (none: a copy is never confirmed).
    std::function<Subscription(std::function<void(quint64)>)> observeCopies;
};

IslandViewSet viewSet(const Context& context);

} // namespace SystemViews

} // namespace vesk
