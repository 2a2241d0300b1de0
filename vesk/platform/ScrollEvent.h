#pragma once

#include <QPointF>

namespace vesk {

// Where a scroll event stands in a touchpad gesture. A plain mouse wheel has no gesture phase.
enum class ScrollPhase { none, began, changed, ended, cancelled };

// One scroll event as the island's swipe handling reads it. Deltas are in points with the sign of
// a wheel: y > 0 scrolls up (the wheel turned away from the user), x > 0 scrolls left. With
// natural scrolling the device inverts them, so they follow the fingers instead.
struct ScrollEvent {
    ScrollPhase phase = ScrollPhase::none;
    // Inertial scrolling after the fingers lifted. The X11 input stack sends none.
    bool isMomentum = false;
    QPointF scrollingDelta;
    bool isDirectionInvertedFromDevice = false;
    quint64 windowNumber = 0; // the window the event was sent to

    bool operator==(const ScrollEvent&) const = default;
};

} // namespace vesk
