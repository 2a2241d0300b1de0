#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace vesk {

// What a read off the main thread shares with its owner, who may give it up (at quit, say) without
// waiting for it: the read looks at abandoned() between steps, and what it does to the world
// outside itself (answering the main thread, setting a stored file aside) goes through ifWanted(),
// so none of that happens once abandon() has returned. Shared by both sides (a shared_ptr), so a
// read stuck in the kernel may outlive its owner.
class ReadGate final {
public:
    // Waits only for a step already running inside ifWanted(), never for the read.
    void abandon()
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    bool abandoned() const { return m_abandoned.load(std::memory_order_relaxed); }
    // Runs `step` unless the read was abandoned; tells whether it ran.
    bool ifWanted(const std::function<void()>& step)
    {
        std::lock_guard lock(m_mutex);
        if (m_abandoned)
            return false;
        step();
        return true;
    }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_abandoned = false;
};

} // namespace vesk
