#pragma once

#include "vesk/core/Scheduler.h"

#include <functional>
#include <map>
#include <memory>

namespace vesk {

// The waits of several flows that run side by side on one owner: each wait's handle is kept until
// it runs, and all still pending are withdrawn with the owner. Main thread only.
class PendingSteps final {
public:
    explicit PendingSteps(std::shared_ptr<Scheduler> scheduler) : m_scheduler(std::move(scheduler)) {}

    void after(double seconds, std::function<void()> step)
    {
        const quint64 key = ++m_next;
        m_pending[key] = m_scheduler->schedule(seconds, [this, key, step = std::move(step)] {
            m_pending.erase(key);
            step();
        });
    }
    std::size_t pendingCount() const { return m_pending.size(); }
    Scheduler& scheduler() { return *m_scheduler; }

private:
    std::shared_ptr<Scheduler> m_scheduler;
    std::map<quint64, ScheduledWork> m_pending;
    quint64 m_next = 0;
};

} // namespace vesk
