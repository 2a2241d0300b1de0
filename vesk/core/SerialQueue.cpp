#include "vesk/core/SerialQueue.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>

namespace vesk {

// Shared by the queue and its thread, so a thread left running after an abandon touches nothing
// that went with the queue.
struct SerialQueue::State {
    std::string label;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> jobs;
    // Delayed work by due time; equal times keep their scheduling order.
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timed;
    bool stopping = false;
    bool abandoned = false;
};

SerialQueue::SerialQueue(std::string label) : m_state(std::make_shared<State>())
{
    m_state->label = std::move(label);
    m_thread = std::thread([state = m_state] { run(state); });
    m_threadID = m_thread.get_id();
}

SerialQueue::~SerialQueue()
{
    bool abandoned;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        abandoned = m_state->abandoned;
    }
    m_state->cv.notify_all();
    if (!m_thread.joinable())
        return;
    if (abandoned)
        m_thread.detach();
    else
        m_thread.join();
}

void SerialQueue::abandon()
{
    std::deque<std::function<void()>> dropped;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> droppedTimed;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->abandoned = true;
        dropped.swap(m_state->jobs);
        droppedTimed.swap(m_state->timed);
    }
    m_state->cv.notify_all();
    // Destroyed here, outside the lock: a waiting sync() is released by its job's end.
}

void SerialQueue::async(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->abandoned)
            return;
        m_state->jobs.push_back(std::move(job));
    }
    m_state->cv.notify_one();
}

void SerialQueue::sync(const std::function<void()>& job)
{
    if (isCurrent()) {
        job();
        return;
    }
    // A job dropped unrun destroys the promise, which ends the wait as well.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    async([&job, done] {
        job();
        done->set_value();
    });
    done.reset();
    future.wait();
}

ScheduledWork SerialQueue::schedule(double delaySeconds, std::function<void()> work)
{
    // Negative and NaN delays run as soon as the jobs ahead have.
    const double seconds = delaySeconds >= 0 ? std::min(delaySeconds, 1e9) : 0.0;
    const auto due = std::chrono::steady_clock::now()
                     + std::chrono::ceil<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    auto state = std::make_shared<ScheduledWork::State>();
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->abandoned)
            m_state->timed.emplace(due, [state, work = std::move(work)] {
                if (state->cancelled)
                    return;
                state->ran = true;
                work();
            });
    }
    m_state->cv.notify_one();
    return ScheduledWork::make(std::move(state));
}

void SerialQueue::run(const std::shared_ptr<State>& state)
{
    // Thread names are limited to 15 characters on Linux.
    pthread_setname_np(pthread_self(), state->label.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            for (;;) {
                if (state->abandoned)
                    return;
                if (!state->jobs.empty()) {
                    job = std::move(state->jobs.front());
                    state->jobs.pop_front();
                    break;
                }
                if (state->stopping)
                    return;
                if (state->timed.empty()) {
                    state->cv.wait(lock);
                    continue;
                }
                const auto first = state->timed.begin();
                if (first->first <= std::chrono::steady_clock::now()) {
                    job = std::move(first->second);
                    state->timed.erase(first);
                    break;
                }
                state->cv.wait_until(lock, first->first);
            }
        }
        job();
    }
}

} // namespace vesk
