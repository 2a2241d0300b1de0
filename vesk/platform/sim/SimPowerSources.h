#pragma once

#include "vesk/platform/PowerSources.h"

namespace vesk {

// Power-source descriptions set by tests; set() announces the change.
class SimPowerSources final : public PowerSources {
    Q_OBJECT
public:
    using PowerSources::PowerSources;

    std::optional<QList<QVariantMap>> sources = QList<QVariantMap>{};

    std::optional<QList<QVariantMap>> descriptions() const override { return sources; }
    void set(std::optional<QList<QVariantMap>> next)
    {
        sources = std::move(next);
        emit changed();
    }
};

} // namespace vesk
