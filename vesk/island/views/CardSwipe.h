#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QString>

#include <memory>
#include <optional>

namespace vesk {

// The one swipe-to-clear model: the window controller feeds it the accumulated horizontal distance
// of a two-finger swipe, and the row under the pointer picks it up. A swipe further than 90 points to
// the left commits (the row slides out and is cleared); anything else springs back. Main thread only.
class CardSwipe final {
public:
    explicit CardSwipe(Scheduler& scheduler, AnimationEngine* engine = nullptr);
    CardSwipe(const CardSwipe&) = delete;
    CardSwipe& operator=(const CardSwipe&) = delete;

    void setAnimationEngine(AnimationEngine* engine);

    Published<std::optional<QString>> target;    // the row being swiped
    Published<double> offset{0};                  // its displacement in points, negative to the left
    Published<std::optional<QString>> committed; // the row whose swipe was just committed
    std::optional<QString> hovered;               // the row under the pointer (not published)

    // The offset as drawn: follows `offset` at once while tracking, animated on commit and release.
    Published<double> shownOffset{0};

    // dx: distance accumulated since the swipe began (negative to the left); ended: last event.
    void scroll(double dx, bool ended);
    // target none, offset 0, committed none, in that order.
    void reset();

    static constexpr double commitDistance = 90;
    static constexpr double slideOut = -560;

private:
    void setOffset(double value, std::optional<Animation> animation);

    Scheduler& m_scheduler;
    AnimatedValue m_shown;
    ScheduledWork m_reset; // the reset after a swipe ends; a later end replaces it
};

} // namespace vesk
