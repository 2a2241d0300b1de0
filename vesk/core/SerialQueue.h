#pragma once

#include "vesk/core/Scheduler.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vesk {

// A background thread that runs jobs one at a time, in the order they were queued. As a Scheduler
// it runs delayed work on that same thread; the handles of such work are kept and cancelled on
// the queue's thread only.
class SerialQueue final : public Scheduler {
public:
    explicit SerialQueue(std::string label);
    // Runs every job already queued, then stops the thread; delayed work not yet due is dropped.
    // Once abandoned it waits for nothing: the thread is left to end on its own.
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Queues the job and waits until it (and everything queued before it) has run, or until the
    // queue is abandoned (the job then never runs).
    void sync(const std::function<void()>& job);
    [[nodiscard]] ScheduledWork schedule(double delaySeconds, std::function<void()> work) override;
    bool isCurrent() const { return std::this_thread::get_id() == m_threadID; }

    // Gives the queue up for good, for readers whose answers no longer matter (at quit): the jobs
    // not started are dropped, later ones never run, and a job running is left to end on its own
    // (a read blocked in the kernel may never end) without anything waiting for it, the queue's
    // end included. A job that may outlive the queue this way holds only what it shares with it.
    void abandon();

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    std::thread::id m_threadID;
};

} // namespace vesk
