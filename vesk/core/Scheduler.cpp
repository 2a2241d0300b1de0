#include "vesk/core/Scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

namespace {

// Precise timers may still wake a millisecond early; re-arm for what remains, so work never runs
// before its delay.
void armUntil(QDeadlineTimer deadline, std::shared_ptr<ScheduledWork::State> state, std::function<void()> work)
{
    const qint64 remaining = deadline.remainingTime();
    QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(remaining, 0)), Qt::PreciseTimer,
                       QCoreApplication::instance(),
                       [deadline, state = std::move(state), work = std::move(work)]() mutable {
                           if (state->cancelled)
                               return;
                           if (deadline.remainingTimeNSecs() > 0) {
                               armUntil(deadline, std::move(state), std::move(work));
                               return;
                           }
                           state->ran = true;
                           work();
                       });
}

} // namespace

ScheduledWork MainQueueScheduler::schedule(double delaySeconds, std::function<void()> work)
{
    // Negative and NaN delays both run at the next turn of the loop.
    const double interval = (delaySeconds >= 0) ? delaySeconds : 0.0;
    const double ns = std::min(interval * 1e9, double(std::numeric_limits<qint64>::max() / 2));
    auto state = std::make_shared<ScheduledWork::State>();
    QDeadlineTimer deadline;
    deadline.setPreciseRemainingTime(0, qint64(std::ceil(ns)), Qt::PreciseTimer);
    armUntil(deadline, state, std::move(work));
    return ScheduledWork::make(std::move(state));
}

ScheduledWork MainQueueScheduler::schedulePoll(double delaySeconds, std::function<void()> work)
{
    // Qt rounds a coarse timer's moment only from 20 ms up; shorter polls stay precise.
    const double interval = (delaySeconds >= 0) ? delaySeconds : 0.0;
    if (!(interval >= 0.02) || interval > double(std::numeric_limits<int>::max() / 1000))
        return schedule(delaySeconds, std::move(work));
    auto state = std::make_shared<ScheduledWork::State>();
    QTimer::singleShot(std::chrono::milliseconds(qint64(std::llround(interval * 1000))), Qt::CoarseTimer,
                       QCoreApplication::instance(), [state, work = std::move(work)] {
                           if (state->cancelled)
                               return;
                           state->ran = true;
                           work();
                       });
    return ScheduledWork::make(std::move(state));
}

ScheduledWork ManualScheduler::schedule(double delaySeconds, std::function<void()> work)
{
    ++m_seq;
    auto state = std::make_shared<ScheduledWork::State>();
    m_items.push_back(Item{m_now + delaySeconds, m_seq, std::move(work), state});
    return ScheduledWork::make(std::move(state));
}

std::size_t ManualScheduler::pendingCount() const
{
    return std::size_t(std::count_if(m_items.begin(), m_items.end(),
                                     [](const Item& i) { return !i.state->cancelled; }));
}

void ManualScheduler::advance(double seconds)
{
    const double target = m_now + seconds;
    constexpr double tolerance = 1e-9;
    for (;;) {
        // Cancelled work leaves the queue without running.
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [](const Item& i) { return i.state->cancelled; }),
                      m_items.end());
        auto chosen = m_items.end();
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (!(it->at <= target + tolerance))
                continue;
            if (chosen == m_items.end() || it->at < chosen->at || (it->at == chosen->at && it->seq < chosen->seq))
                chosen = it;
        }
        if (chosen == m_items.end())
            break;
        Item item = std::move(*chosen);
        m_items.erase(chosen);
        m_now = std::max(m_now, item.at);
        item.state->ran = true;
        item.work();
    }
    m_now = target;
}

} // namespace vesk
