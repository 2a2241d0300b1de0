#pragma once

#include "vesk/core/Clock.h"

#include <functional>

namespace vesk {

class AnimationEngine;
class NotificationUI;
class Scheduler;

// What the notification views are built with; everything outlives the views.
struct NotificationViewEnvironment {
    NotificationUI* ui = nullptr;
    Scheduler* scheduler = nullptr;
    AnimationEngine* engine = nullptr;
    Clock clock = systemClock();
    // Reduce Motion; unset reads the shared display option.
    std::function<bool()> reduceMotion;
    // The suggestion row is under the pointer (the island leaves sideways scrolls to it then).
    std::function<void(bool)> chipsHovered;

    bool motionReduced() const;
    // The same question, to ask again later (views that keep animating).
    std::function<bool()> motionReducedQuery() const;
};

} // namespace vesk
