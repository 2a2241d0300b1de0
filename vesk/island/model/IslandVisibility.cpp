/*
 * Combines three reasons for being hidden into one published flag. Each SessionEvents signal or
 * direct setter call stores its own reason and then runs recompute(), so one reason ending does
 * not show the island while another still holds.
 */
#include "vesk/island/model/IslandVisibility.h"

#include "vesk/island/model/IslandTrace.h"
#include "vesk/platform/SessionEvents.h"

namespace vesk {

IslandVisibility::IslandVisibility(SessionEvents* events, QObject* parent) : QObject(parent)
{
    if (!events)
        return;
    connect(events, &SessionEvents::displaysAsleepChanged, this, &IslandVisibility::setScreensAsleep);
    // The signal reports an active session but the stored flag means inactive, hence the negation.
    connect(events, &SessionEvents::sessionActiveChanged, this, [this](bool active) { setSessionInactive(!active); });
    connect(events, &SessionEvents::lockedChanged, this, &IslandVisibility::setLocked);
}

IslandVisibility::~IslandVisibility() = default;

void IslandVisibility::onResume(std::function<void()> callback)
{
    // Calling an empty std::function throws, so empty ones are never stored.
    if (callback)
        m_onResume.push_back(std::move(callback));
}

void IslandVisibility::setScreensAsleep(bool asleep)
{
    m_screensAsleep = asleep;
    recompute();
}

void IslandVisibility::setSessionInactive(bool inactive)
{
    m_sessionInactive = inactive;
    recompute();
}

void IslandVisibility::setLocked(bool locked)
{
    m_locked = locked;
    recompute();
}

void IslandVisibility::recompute()
{
    const bool hidden = m_screensAsleep || m_sessionInactive || m_locked;
    if (visible() == !hidden)
        return;
    // Published before the callbacks run, so a callback that reads `visible` already finds true.
    visible.set(!hidden);
    Trace::visibility(!hidden);
    if (hidden)
        return;
    // Over the list as it stood when the loop began: callbacks appended meanwhile wait.
    const auto callbacks = m_onResume;
    for (const auto& callback : callbacks)
        callback();
}

} // namespace vesk
