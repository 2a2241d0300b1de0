#pragma once

#include "vesk/core/CapabilityProvider.h"

#include <map>
#include <optional>

namespace vesk {

// Speaks for capabilities that cannot be served here at all, so the status pane and the launch trace
// show a concrete reason instead of "Not built yet". Every state it reports is unavailable on the
// unavailable path (so any real provider of the same capability wins), and it does no work.
class KnownLimitationsProvider final : public CapabilityProvider {
public:
    using Reasons = std::map<Capability, QString>;

    // The shared default table: tapbacks → "Messages offers no supported way to send tapbacks".
    static const Reasons& defaultReasons();

    explicit KnownLimitationsProvider(std::optional<Reasons> reasons = std::nullopt);

    QString id() const override { return QStringLiteral("known-limitations"); }
    ImplementationPath path() const override { return ImplementationPath::unavailable; }
    std::set<Capability> capabilities() const override;

    // Unavailable with the capability's reason, or "Not supported" for one it does not list.
    CapabilityState state(Capability capability) const override;
    void start(EventSink) override {}
    void stop() override {}

    const Reasons& reasons() const { return m_reasons; }

private:
    Reasons m_reasons;
};

} // namespace vesk
