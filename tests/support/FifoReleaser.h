#pragma once

// For tests of code that must never wait on a FIFO: should the code open one for reading and wait
// for a writer, the FIFO is opened for writing after the test's patience, so the code goes on and
// the test ends (and fails) instead of hanging.
#include "support/TestSupport.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace vesk::test {

class FifoReleaser {
public:
    explicit FifoReleaser(QByteArray fifo) : m_fifo(std::move(fifo))
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::milliseconds(patienceMs), [this] { return m_done; }))
                return;
            // Opening the writing end without blocking succeeds only while a reader waits.
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
        });
    }
    ~FifoReleaser() { finish(); }

    // Ends the watch; whether a reader had to be let go.
    bool finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};

} // namespace vesk::test
