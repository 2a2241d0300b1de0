#pragma once

#include <QString>

namespace vesk {

// What a sideways swipe on the notch drives.
enum class SwipeTarget { ruler, timer, music };
QString toString(SwipeTarget target);

// The axis a swipe locked onto.
enum class SwipeAxis { horizontal, vertical };
QString toString(SwipeAxis axis);

} // namespace vesk
