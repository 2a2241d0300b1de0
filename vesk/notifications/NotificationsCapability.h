#pragma once

#include "vesk/core/CapabilityProvider.h"

namespace vesk {

class Accessibility;

// Reports to the registry whether notification banners can be read: unavailable while the
// accessibility backend cannot serve at all (another notification server owns the bus name),
// requiresPermission without trust, experimental otherwise. It does no work of its own.
class NotificationsCapability final : public CapabilityProvider {
public:
    explicit NotificationsCapability(const Accessibility& ax) : m_ax(ax) {}

    QString id() const override { return QStringLiteral("ax.notification-banners"); }
    ImplementationPath path() const override { return ImplementationPath::accessibility; }
    std::set<Capability> capabilities() const override { return {Capability::notificationsRead}; }
    CapabilityState state(Capability capability) const override;
    void start(EventSink) override {}
    void stop() override {}

    // The backend's availability changed; the registry asks for states again.
    void availabilityChanged() const { announceStateChange(); }

private:
    const Accessibility& m_ax;
};

} // namespace vesk
