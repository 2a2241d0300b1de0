/*
 * Folds three independent states, screens asleep, session inactive and locked, into one visible
 * flag. Each setter stores its own state and calls recompute(), which acts only when the combined
 * result changes and runs the resume callbacks on the way back to visible.
 */
#include "vesk/island/shell/IslandVisibility.h"

#include "vesk/island/model/IslandTrace.h"
#include "vesk/platform/SessionEvents.h"

namespace vesk {

namespace {

// The QPointer turns null when the installed instance is destroyed, and shared() then returns its
// fallback.
QPointer<IslandVisibility>& installed()
{
    static QPointer<IslandVisibility> instance;
    return instance;
}

} // namespace

IslandVisibility::IslandVisibility(SessionEvents* events, QObject* parent)
    : QObject(parent)
{
    if (!events)
        return;
    connect(events, &SessionEvents::displaysAsleepChanged, this, &IslandVisibility::setScreensAsleep);
    // The signal reports an active session while the flag stores an inactive one, hence the
    // negation.
    connect(events, &SessionEvents::sessionActiveChanged, this, [this](bool active) { setSessionInactive(!active); });
    connect(events, &SessionEvents::lockedChanged, this, &IslandVisibility::setLocked);
}

IslandVisibility::~IslandVisibility() = default;

IslandVisibility& IslandVisibility::shared()
{
    if (auto* i = installed().data())
        return *i;
    // Made on first use and kept for the whole run; it follows nothing until one is installed.
    static auto* fallback = new IslandVisibility();
    return *fallback;
}

void IslandVisibility::installShared(IslandVisibility* instance)
{
    installed() = instance;
}

void IslandVisibility::onResume(std::function<void()> callback)
{
    // Calling an empty std::function would throw.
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
    // If the session is locked while the screens sleep, waking them changes nothing here; the
    // callbacks wait for the unlock.
    if (visible() == !hidden)
        return;
    // Set before the callbacks run, so they already read visible() as true.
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
