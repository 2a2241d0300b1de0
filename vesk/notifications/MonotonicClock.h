#pragma once

#include <chrono>
#include <functional>

namespace vesk {

// Seconds on a clock that never jumps (wall-clock changes do not move it). Timings and deadlines of
// notification capture use it; tests pass their scheduler's virtual time.
using MonotonicClock = std::function<double()>;

inline MonotonicClock steadyClock()
{
    return [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
}

} // namespace vesk
