#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vesk {

// The machine's power sources, each described by a dictionary with the keys below (values of
// other types than listed count as missing to the reader). Signals arrive on the main thread.
class PowerSources : public QObject {
    Q_OBJECT
public:
    // Keys and their value types.
    static constexpr auto typeKey = "Type";                         // QString: "InternalBattery", ...
    static constexpr auto currentCapacityKey = "Current Capacity";  // int
    static constexpr auto maxCapacityKey = "Max Capacity";          // int
    static constexpr auto powerSourceStateKey = "Power Source State"; // QString: "AC Power" / "Battery Power"
    static constexpr auto isChargingKey = "Is Charging";            // bool
    static constexpr auto timeToEmptyKey = "Time to Empty";         // int minutes, -1 while estimating
    static constexpr auto timeToFullKey = "Time to Full Charge";    // int minutes, -1 while estimating
    static constexpr auto internalBattery = "InternalBattery";

    using QObject::QObject;
    ~PowerSources() override = default;

    // One description per source, in the system's order; none when the system cannot be asked.
    virtual std::optional<QList<QVariantMap>> descriptions() const = 0;

signals:
    // Something about the power sources may have changed.
    void changed();
};

} // namespace vesk
