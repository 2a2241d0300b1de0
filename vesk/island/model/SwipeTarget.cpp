/*
 * Gives swipe targets and swipe axes fixed names; the trace line for a sideways swipe on the notch
 * prints the target's.
 */
#include "vesk/island/model/SwipeTarget.h"

namespace vesk {

QString toString(SwipeTarget target)
{
    switch (target) {
    case SwipeTarget::ruler: return QStringLiteral("ruler");
    case SwipeTarget::timer: return QStringLiteral("timer");
    case SwipeTarget::music: return QStringLiteral("music");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString toString(SwipeAxis axis)
{
    switch (axis) {
    case SwipeAxis::horizontal: return QStringLiteral("horizontal");
    case SwipeAxis::vertical: return QStringLiteral("vertical");
    }
    return {};
}

} // namespace vesk
