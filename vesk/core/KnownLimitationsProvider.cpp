/*
 * Answers capability queries from a fixed table of reasons, without consulting the system.
 */
#include "vesk/core/KnownLimitationsProvider.h"

namespace vesk {

const KnownLimitationsProvider::Reasons& KnownLimitationsProvider::defaultReasons()
{
    static const Reasons reasons{
        {Capability::tapbacks, QStringLiteral("Messages offers no supported way to send tapbacks")},
    };
    return reasons;
}

KnownLimitationsProvider::KnownLimitationsProvider(std::optional<Reasons> reasons)
    : m_reasons(reasons ? std::move(*reasons) : defaultReasons())
{
}

std::set<Capability> KnownLimitationsProvider::capabilities() const
{
    std::set<Capability> listed;
    for (const auto& [capability, reason] : m_reasons)
        listed.insert(capability);
    return listed;
}

CapabilityState KnownLimitationsProvider::state(Capability capability) const
{
    const auto it = m_reasons.find(capability);
    return CapabilityState::unavailable(capability, id(),
                                        it != m_reasons.end() ? it->second : QStringLiteral("Not supported"));
}

} // namespace vesk
