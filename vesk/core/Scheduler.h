#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <vector>

namespace vesk {

// Runs a piece of work once after a delay, on the main thread. There is no cancellation: callers
// cancel a step by changing a token the step checks when it runs.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void schedule(double delaySeconds, std::function<void()> work) = 0;
};

// The application's scheduler: one-shot Qt timers on the main event loop.
class MainQueueScheduler final : public Scheduler {
public:
    void schedule(double delaySeconds, std::function<void()> work) override;
};

// A virtual clock for tests: scheduled work runs only inside advance().
class ManualScheduler final : public Scheduler {
public:
    void schedule(double delaySeconds, std::function<void()> work) override;

    // Moves the clock forward by `seconds`, running due work in time order (ties in scheduling
    // order). Work scheduled while advancing runs in the same call when it falls due by the target.
    void advance(double seconds);

    double now() const { return m_now; }
    std::size_t pendingCount() const { return m_items.size(); }

    // A clock that reads `epoch` plus this scheduler's virtual time, so timed code and the dates it
    // stamps move together in tests.
    std::function<QDateTime()> clockFrom(const QDateTime& epoch) const
    {
        return [this, epoch] { return epoch.addMSecs(qint64(m_now * 1000.0)); };
    }

private:
    struct Item {
        double at;
        std::int64_t seq;
        std::function<void()> work;
    };
    double m_now = 0;
    std::vector<Item> m_items;
    std::int64_t m_seq = 0;
};

} // namespace vesk
