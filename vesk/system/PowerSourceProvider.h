#pragma once

#include "vesk/core/CapabilityProvider.h"
#include "vesk/platform/PowerSources.h"

#include <QMetaObject>

#include <optional>

namespace vesk {

// The reading of the first internal battery among the power-source descriptions; none without one.
// Values missing or of another type take the defaults of the key table.
std::optional<BatteryInfo> readBattery(const std::optional<QList<QVariantMap>>& descriptions);

// The battery capability: reports every change of the internal battery's reading as batteryChanged
// with the reading before it. Its first reading after a start is silent.
class PowerSourceProvider final : public CapabilityProvider {
public:
    explicit PowerSourceProvider(PowerSources& sources);
    ~PowerSourceProvider() override;

    QString id() const override { return QStringLiteral("iokit.power-sources"); }
    ImplementationPath path() const override { return ImplementationPath::publicAPI; }
    std::set<Capability> capabilities() const override { return {Capability::battery}; }

    CapabilityState state(Capability capability) const override;
    void start(EventSink sink) override;
    void stop() override;

private:
    void powerSourcesChanged();

    PowerSources& m_sources;
    EventSink m_emit;
    QMetaObject::Connection m_source;
    std::optional<BatteryInfo> m_last;
};

} // namespace vesk
