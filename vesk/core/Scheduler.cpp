#include "vesk/core/Scheduler.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vesk {

void MainQueueScheduler::schedule(double delaySeconds, std::function<void()> work)
{
    // Negative and NaN delays both run at the next turn of the loop.
    const double interval = (delaySeconds >= 0) ? delaySeconds : 0.0;
    const double ms = std::min(interval * 1000.0, double(std::numeric_limits<int>::max()));
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    // Coarse timers let the system coalesce wake-ups; a few milliseconds of slack is fine here.
    timer->setTimerType(ms >= 20 ? Qt::CoarseTimer : Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)]() {
        timer->deleteLater();
        work();
    });
    timer->start(int(std::llround(ms)));
}

void ManualScheduler::schedule(double delaySeconds, std::function<void()> work)
{
    ++m_seq;
    m_items.push_back(Item{m_now + delaySeconds, m_seq, std::move(work)});
}

void ManualScheduler::advance(double seconds)
{
    const double target = m_now + seconds;
    constexpr double tolerance = 1e-9;
    for (;;) {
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
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [&](const Item& i) { return i.seq == item.seq; }),
                      m_items.end());
        m_now = item.at;
        item.work();
    }
    m_now = target;
}

} // namespace vesk
