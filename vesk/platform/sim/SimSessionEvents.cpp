/*
 * Turns scripted state changes into session signals, staying silent when a value is set again.
 */
#include "vesk/platform/sim/SimSessionEvents.h"

namespace vesk {

void SimSessionEvents::setDisplaysAsleep(bool asleep)
{
    if (std::exchange(m_asleep, asleep) != asleep)
        emit displaysAsleepChanged(asleep);
}

void SimSessionEvents::setSessionActive(bool active)
{
    if (std::exchange(m_active, active) != active)
        emit sessionActiveChanged(active);
}

void SimSessionEvents::setLocked(bool locked)
{
    if (std::exchange(m_locked, locked) != locked)
        emit lockedChanged(locked);
}

void SimSessionEvents::sleep()
{
    // The sleep notice precedes the display change, and wake() mirrors this by waking the displays
    // before its own notice.
    emit systemWillSleep();
    setDisplaysAsleep(true);
}

void SimSessionEvents::wake()
{
    setDisplaysAsleep(false);
    emit systemDidWake();
}

} // namespace vesk
