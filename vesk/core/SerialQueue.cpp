#include "vesk/core/SerialQueue.h"

#include <pthread.h>

#include <algorithm>
#include <future>
#include <memory>

namespace vesk {

SerialQueue::SerialQueue(std::string label) : m_label(std::move(label))
{
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_cv.notify_one();
}

void SerialQueue::sync(const std::function<void()>& job)
{
    if (isCurrent()) {
        job();
        return;
    }
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        job();
        done.set_value();
    });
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
        std::lock_guard lock(m_mutex);
        m_timed.emplace(due, [state, work = std::move(work)] {
            if (state->cancelled)
                return;
            state->ran = true;
            work();
        });
    }
    m_cv.notify_one();
    return ScheduledWork::make(std::move(state));
}

void SerialQueue::run()
{
    // Thread names are limited to 15 characters on Linux.
    pthread_setname_np(pthread_self(), m_label.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (!m_jobs.empty()) {
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                    break;
                }
                if (m_stopping)
                    return;
                if (m_timed.empty()) {
                    m_cv.wait(lock);
                    continue;
                }
                const auto first = m_timed.begin();
                if (first->first <= std::chrono::steady_clock::now()) {
                    job = std::move(first->second);
                    m_timed.erase(first);
                    break;
                }
                m_cv.wait_until(lock, first->first);
            }
        }
        job();
    }
}

} // namespace vesk
