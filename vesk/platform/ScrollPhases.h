#pragma once

#include "vesk/platform/ScrollEvent.h"

#include <optional>

namespace vesk {

// Gives wheel events gesture phases, which X11 does not send: a touchpad's scroll events form one
// gesture until they pause. The first event of a gesture (none before it for more than
// `gestureGap`) begins it, the following ones change it, and `end()`, which the owner calls
// `gestureGap` after the latest event, ends it. A device that is not a touchpad is a plain wheel
// and never has a phase. Pure: the owner supplies event times and the end timer.
class ScrollPhases {
public:
    static constexpr double gestureGap = 0.15; // seconds

    // One wheel event as Qt reports it.
    struct Wheel {
        double time = 0; // seconds, on any steady clock (the event's timestamp)
        QPointF angleDelta; // Qt's eighths of a degree: 120 per wheel notch
        bool isTouchpad = false;
        bool naturalScrolling = false;
        quint64 windowNumber = 0;
    };

    // The event with its phase. A notch of 120 eighths is 15 points (the input stack's scroll
    // distance per notch), so a touchpad's deltas are close to the distance the fingers moved.
    ScrollEvent phase(const Wheel& wheel);
    // The ended event of the gesture in progress (no deltas), or none when no gesture is open.
    std::optional<ScrollEvent> end();

    bool inGesture() const { return m_open; }

private:
    bool m_open = false;
    double m_lastTime = 0;
    bool m_natural = false;
    quint64 m_window = 0;
};

} // namespace vesk
