#include "vesk/platform/ScrollPhases.h"

#include <utility>

namespace vesk {

namespace {

constexpr double pointsPerEighth = 15.0 / 120.0;

} // namespace

ScrollEvent ScrollPhases::phase(const Wheel& wheel)
{
    ScrollEvent event;
    event.scrollingDelta = wheel.angleDelta * pointsPerEighth;
    event.isDirectionInvertedFromDevice = wheel.naturalScrolling;
    event.windowNumber = wheel.windowNumber;
    if (!wheel.isTouchpad)
        return event;
    // A pause longer than the gap starts a new gesture even when the owner's end has not run yet.
    const bool continues = m_open && wheel.time - m_lastTime <= gestureGap && wheel.time >= m_lastTime;
    event.phase = continues ? ScrollPhase::changed : ScrollPhase::began;
    m_open = true;
    m_lastTime = wheel.time;
    m_natural = wheel.naturalScrolling;
    m_window = wheel.windowNumber;
    return event;
}

std::optional<ScrollEvent> ScrollPhases::end()
{
    if (!std::exchange(m_open, false))
        return std::nullopt;
    ScrollEvent event;
    event.phase = ScrollPhase::ended;
    event.isDirectionInvertedFromDevice = m_natural;
    event.windowNumber = m_window;
    return event;
}

} // namespace vesk
