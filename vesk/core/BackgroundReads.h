#pragma once

#include "vesk/core/ReadGate.h"
#include "vesk/core/SerialQueue.h"

#include <functional>
#include <memory>
#include <string>

namespace vesk {

// Reads and checks run off the main thread, one at a time in the order they came, each answering
// on the main thread. They are given up when this goes (or at abandon()): jobs not started are
// dropped, answers not delivered yet never are, and a job still running is left to end on its own
// without anything waiting for it, since a read blocked in the kernel (a share that does not
// answer) may never end. So a job holds only what it shares with its caller, never the caller; its
// answer may hold the caller, as it runs only while this exists (it may end this). Made and given
// up on the main thread.
class BackgroundReads final {
public:
    explicit BackgroundReads(std::string label);
    ~BackgroundReads();
    BackgroundReads(const BackgroundReads&) = delete;
    BackgroundReads& operator=(const BackgroundReads&) = delete;

    // Runs `work` on the reads' thread, then `answer` at a later turn of the main loop, unless given
    // up meanwhile.
    void run(std::function<void()> work, std::function<void()> answer = {});
    void abandon();
    bool abandoned() const { return m_gate->abandoned(); }
    // For work that looks between its steps whether it is still wanted, or does something to the
    // world outside it (sets a file aside) only while it is.
    const std::shared_ptr<ReadGate>& gate() const { return m_gate; }

private:
    std::shared_ptr<ReadGate> m_gate = std::make_shared<ReadGate>();
    SerialQueue m_queue;
};

} // namespace vesk
