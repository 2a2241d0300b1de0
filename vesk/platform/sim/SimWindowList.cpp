/*
 * Simulates window switching over a scripted list: activation succeeds for a listed application,
 * is recorded, and then passes through setFrontmost().
 */
#include "vesk/platform/sim/SimWindowList.h"

#include <algorithm>

namespace vesk {

SimWindowList::SimWindowList(qint64 ownPid, QObject* parent)
    : WindowList(parent)
    , m_ownPid(ownPid)
{
}

bool SimWindowList::isRunning(const RunningApplication& application) const
{
    return std::any_of(m_windows.begin(), m_windows.end(), [&](const WindowInfo& w) {
        // Both window and process must match, so an id reused by another process does not count.
        return w.id == application.window && w.pid == application.pid;
    });
}

bool SimWindowList::activate(const RunningApplication& application)
{
    if (!isRunning(application))
        return false;
    m_activations.push_back(application);
    setFrontmost(application);
    return true;
}

void SimWindowList::setFrontmost(std::optional<RunningApplication> application)
{
    m_frontmost = application;
    // Losing the active window keeps the last announced application, so going from A to none and
    // back to A announces A once.
    if (!application || (m_lastAnnounced && m_lastAnnounced->isSameApplication(*application)))
        return;
    m_lastAnnounced = application;
    emit applicationActivated(*application);
}

} // namespace vesk
