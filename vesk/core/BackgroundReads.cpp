#include "vesk/core/BackgroundReads.h"

#include "vesk/core/MainThread.h"

namespace vesk {

BackgroundReads::BackgroundReads(std::string label) : m_queue(std::move(label)) {}

BackgroundReads::~BackgroundReads() { abandon(); }

void BackgroundReads::run(std::function<void()> work, std::function<void()> answer)
{
    m_queue.async([gate = m_gate, work = std::move(work), answer = std::move(answer)]() mutable {
        work();
        if (!answer)
            return;
        // Looked at again where it runs: reads given up meanwhile (on the main thread) answer
        // nothing, and an answer may end the reads it came from.
        gate->ifWanted([&] {
            postToMain([gate, answer = std::move(answer)] {
                if (!gate->abandoned())
                    answer();
            });
        });
    });
}

void BackgroundReads::abandon()
{
    m_gate->abandon();
    m_queue.abandon();
}

} // namespace vesk
