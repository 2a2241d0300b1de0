#pragma once

#include "vesk/core/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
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
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Queues the job and waits until it (and everything queued before it) has run.
    void sync(const std::function<void()>& job);
    [[nodiscard]] ScheduledWork schedule(double delaySeconds, std::function<void()> work) override;
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    // Delayed work by due time; equal times keep their scheduling order.
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_timed;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vesk
