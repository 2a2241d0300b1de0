/*
 * Turns the accessibility backend's availability and trust into one capability state, read from
 * the backend at each call, so nothing is kept here that could go stale.
 */
#include "vesk/notifications/NotificationsCapability.h"

#include "vesk/platform/Accessibility.h"

namespace vesk {

CapabilityState NotificationsCapability::state(Capability capability) const
{
    // Comes before the trust check: a backend that cannot serve is unavailable with or without
    // trust.
    if (const auto reason = m_ax.unavailableReason())
        return CapabilityState::unavailable(capability, id(), *reason);
    CapabilityState state;
    state.capability = capability;
    state.path = ImplementationPath::accessibility;
    state.providerID = id();
    if (m_ax.isTrusted()) {
        state.status = CapabilityStatus::experimental;
        state.reason = m_ax.readingDescription();
    } else {
        state.status = CapabilityStatus::requiresPermission;
        state.missingPermissions = {Permission::accessibility()};
        state.reason = QStringLiteral("Allow vesk in Accessibility");
    }
    return state;
}

} // namespace vesk
