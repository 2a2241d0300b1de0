#pragma once

#include "vesk/platform/AccessibilityTree.h"

#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace vesk {

// The element tree as tests drive it: chosen result codes per element, attribute or action, and a
// delay on every call that either sleeps or moves an injected clock.
class SimAccessibility final : public AccessibilityTree {
public:
    // Every call on `element` about `key` (an attribute or action name; "" for the action list and
    // hit tests; "*" for every key) fails with `code`. Code 0 removes the fault.
    void setFault(const AXElement& element, const QString& key, std::int32_t code)
    {
        {
            std::lock_guard lock(m_mutex);
            if (code == AXError::success)
                m_faults.erase({element.id(), key});
            else
                m_faults[{element.id(), key}] = code;
        }
        // It reads differently from now on.
        touch(element);
    }
    // Each call takes `seconds`: the calling thread sleeps, or `advance` is called with the seconds
    // (a test's clock). Zero seconds removes the delay.
    void setLatency(double seconds, std::function<void(double)> advance = {})
    {
        std::lock_guard lock(m_mutex);
        m_latency = seconds;
        m_advance = std::move(advance);
    }
    // How many interface calls reached the tree.
    int calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

protected:
    std::int32_t interpose(const AXElement& element, const QString& key) const override;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::uint64_t, QString>, std::int32_t> m_faults;
    double m_latency = 0;
    std::function<void(double)> m_advance;
    mutable int m_calls = 0;
};

} // namespace vesk
