#include "vesk/platform/sim/SimAccessibility.h"

#include <chrono>
#include <thread>

namespace vesk {

std::int32_t SimAccessibility::interpose(const AXElement& element, const QString& key) const
{
    double latency = 0;
    std::function<void(double)> advance;
    std::int32_t code = AXError::success;
    {
        std::lock_guard lock(m_mutex);
        ++m_calls;
        latency = m_latency;
        advance = m_advance;
        if (const auto it = m_faults.find({element.id(), key}); it != m_faults.end())
            code = it->second;
        else if (const auto any = m_faults.find({element.id(), QStringLiteral("*")}); any != m_faults.end())
            code = any->second;
    }
    if (latency > 0) {
        if (advance)
            advance(latency);
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(latency));
    }
    return code;
}

} // namespace vesk
