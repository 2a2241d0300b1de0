#include "vesk/platform/sim/SimAutomationPermissions.h"

#include <chrono>

namespace vesk {

SimAutomationPermissions::~SimAutomationPermissions()
{
    std::unique_lock lock(m_mutex);
    m_hanging = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_blocked == 0; });
}

AutomationStatus SimAutomationPermissions::determine(const QString& bundleID, bool ask)
{
    std::unique_lock lock(m_mutex);
    m_queries.push_back({bundleID, ask});
    m_changed.notify_all();
    if (m_hanging) {
        ++m_blocked;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_hanging; });
        --m_blocked;
        m_changed.notify_all();
    }
    return m_answers.value(bundleID, m_fallback);
}

QString SimAutomationPermissions::unavailableReason() const
{
    std::lock_guard lock(m_mutex);
    return m_unavailableReason;
}

void SimAutomationPermissions::setAnswer(const QString& bundleID, AutomationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert(bundleID, status);
}

void SimAutomationPermissions::setFallback(AutomationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_fallback = status;
}

void SimAutomationPermissions::setUnavailableReason(const QString& reason)
{
    std::lock_guard lock(m_mutex);
    m_unavailableReason = reason;
}

void SimAutomationPermissions::setHanging(bool hanging)
{
    std::lock_guard lock(m_mutex);
    m_hanging = hanging;
    m_changed.notify_all();
}

int SimAutomationPermissions::blockedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_blocked;
}

std::vector<SimAutomationPermissions::Query> SimAutomationPermissions::queries() const
{
    std::lock_guard lock(m_mutex);
    return m_queries;
}

bool SimAutomationPermissions::waitForQueries(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_queries.size() >= count; });
}

} // namespace vesk
