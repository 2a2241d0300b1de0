#pragma once

#include <atomic>
#include <memory>

#include <QtGlobal>

namespace vesk {

// Whether the main thread still serves its event loop, readable from any thread without waking
// it: the loop's wait for events is wrapped, so each return from the wait counts as a turn and the
// time spent in it counts as served (nothing was waiting for the thread). The hang watchdog asks
// this instead of posting a ping every cycle, which would wake an idle app 30 times a minute.
// The same edges time each turn (from a return from the wait to the next wait), so the longest
// stretch the loop went without turning is known too.
class MainLoopPulse final {
public:
    // Wraps the wait of the main thread's GLib loop. Call on the main thread once the application
    // exists; null when Qt's loop is not GLib's (QT_NO_GLIB), so the caller pings instead.
    static std::shared_ptr<MainLoopPulse> install();
    ~MainLoopPulse();
    MainLoopPulse(const MainLoopPulse&) = delete;
    MainLoopPulse& operator=(const MainLoopPulse&) = delete;

    // True when the loop has come back from its wait since the last call, or is in it now.
    // One caller (the watchdog's thread).
    bool servedSinceLastAsked();

    // The longest turn since the last call, in nanoseconds; 0 when none ended. One caller.
    qint64 takeLongestTurn() { return m_longestTurn.exchange(0, std::memory_order_relaxed); }

    // The wrapped wait's edges, with the monotonic time in nanoseconds where a turn is timed;
    // public for the tests, which drive them by hand.
    void waitBegins() { m_waiting.store(true, std::memory_order_release); }
    void waitEnds(qint64 at = 0)
    {
        m_turnBegan = at;
        m_turns.fetch_add(1, std::memory_order_relaxed);
        m_waiting.store(false, std::memory_order_release);
    }
    // The loop is back at its wait (whether or not that wait may block).
    void turnEnds(qint64 at)
    {
        // Only the main thread writes; a question in between merely moves this turn to the next.
        if (m_turnBegan > 0 && at - m_turnBegan > m_longestTurn.load(std::memory_order_relaxed))
            m_longestTurn.store(at - m_turnBegan, std::memory_order_relaxed);
    }
    MainLoopPulse() = default;

private:
    std::atomic<bool> m_waiting{false};
    std::atomic<quint64> m_turns{0};
    qint64 m_turnBegan = 0; // main thread only
    std::atomic<qint64> m_longestTurn{0};
    quint64 m_seenTurns = 0;
    bool m_installed = false;
};

} // namespace vesk
