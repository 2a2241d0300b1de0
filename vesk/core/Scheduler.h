#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vesk {

// The handle of one piece of scheduled work. Destroying it, or cancel(), withdraws the work if it
// has not run yet; so an owner that holds the handle as a member never sees its work run after it
// is gone. Move-only. detach() lets the work run with no handle (for work that owns all it uses).
class ScheduledWork {
public:
    ScheduledWork() = default;
    ScheduledWork(ScheduledWork&& o) noexcept : m_state(std::move(o.m_state)) {}
    ScheduledWork& operator=(ScheduledWork&& o) noexcept
    {
        if (this != &o) {
            cancel();
            m_state = std::move(o.m_state);
        }
        return *this;
    }
    ScheduledWork(const ScheduledWork&) = delete;
    ScheduledWork& operator=(const ScheduledWork&) = delete;
    ~ScheduledWork() { cancel(); }

    void cancel()
    {
        if (auto s = std::exchange(m_state, {}))
            s->cancelled = true;
    }
    void detach() { m_state.reset(); }
    // True while the work is scheduled and has neither run nor been cancelled.
    bool isPending() const { return m_state && !m_state->cancelled && !m_state->ran; }

    // Shared between the handle and the scheduler's queued entry.
    struct State {
        bool cancelled = false;
        bool ran = false;
    };
    static ScheduledWork make(std::shared_ptr<State> s)
    {
        ScheduledWork w;
        w.m_state = std::move(s);
        return w;
    }

private:
    std::shared_ptr<State> m_state;
};

// Runs a piece of work once after a delay, on the main thread (a SerialQueue: on its own thread),
// never before the delay has passed.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    [[nodiscard]] virtual ScheduledWork schedule(double delaySeconds, std::function<void()> work) = 0;
    // The same for a poll whose exact moment does not matter: it may run up to 5 % of its delay
    // early or late, so that polls of whole seconds share one wake of the thread.
    [[nodiscard]] virtual ScheduledWork schedulePoll(double delaySeconds, std::function<void()> work)
    {
        return schedule(delaySeconds, std::move(work));
    }
};

// The application's scheduler: work on the main event loop, kept in one queue in time order (ties
// in scheduling order) behind one precise Qt timer, so however much waits, scheduling stays cheap.
// Due work runs for at most `sliceMilliseconds` per turn of the loop (at least one piece); the rest
// at the next turn, so a burst that falls due at once never holds the loop.
class MainQueueScheduler final : public Scheduler {
public:
    static constexpr int sliceMilliseconds = 20;

    [[nodiscard]] ScheduledWork schedule(double delaySeconds, std::function<void()> work) override;
    // Coarse Qt timers: Qt moves each onto a round fraction of the second within 5 % of its delay.
    [[nodiscard]] ScheduledWork schedulePoll(double delaySeconds, std::function<void()> work) override;
};

// A virtual clock for tests: scheduled work runs only inside advance().
class ManualScheduler final : public Scheduler {
public:
    [[nodiscard]] ScheduledWork schedule(double delaySeconds, std::function<void()> work) override;

    // Moves the clock forward by `seconds`, running due work in time order (ties in scheduling
    // order). Work scheduled while advancing runs in the same call when it falls due by the target.
    void advance(double seconds);

    double now() const { return m_now; }
    // Work still waiting to run (cancelled work no longer counts).
    std::size_t pendingCount() const;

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
        std::shared_ptr<ScheduledWork::State> state;
    };
    double m_now = 0;
    std::vector<Item> m_items;
    std::int64_t m_seq = 0;
};

} // namespace vesk
