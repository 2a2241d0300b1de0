/*
 * Turns loosely typed power-source maps into battery readings and reports when they change. The
 * typed getters yield nothing for a missing or mistyped value, and readBattery builds on them
 * without keeping state. The provider calls it afresh for each state query, once at start for a
 * baseline, and again on each change signal to compare with m_last.
 */
#include "vesk/system/PowerSourceProvider.h"

#include <QObject>

#include <cmath>

namespace vesk {

namespace {

// The value under `key` when it has exactly the wanted type.
std::optional<QString> text(const QVariantMap& d, const char* key)
{
    const QVariant v = d.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? std::optional(v.toString()) : std::nullopt;
}

// Accepts the four common integer types; a double or a numeric string counts as absent, so the
// caller's default applies.
std::optional<qint64> integer(const QVariantMap& d, const char* key)
{
    const QVariant v = d.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolean(const QVariantMap& d, const char* key)
{
    const QVariant v = d.value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool ? std::optional(v.toBool()) : std::nullopt;
}

} // namespace

std::optional<BatteryInfo> readBattery(const std::optional<QList<QVariantMap>>& descriptions)
{
    if (!descriptions)
        return std::nullopt;
    for (const QVariantMap& d : *descriptions) {
        // A map without a type yields an empty optional, which compares unequal and is skipped
        // too.
        if (text(d, PowerSources::typeKey) != QLatin1String(PowerSources::internalBattery))
            continue;
        const qint64 current = integer(d, PowerSources::currentCapacityKey).value_or(0);
        const qint64 max = integer(d, PowerSources::maxCapacityKey).value_or(100);
        BatteryInfo info;
        // With 4321 of 5000 the result is 86.42, rounded to 86. A missing maximum counts as 100,
        // so the current value is then the percentage itself. A maximum of zero or less would
        // break the division, so the current value is taken as it is.
        info.percentage = int(max > 0 ? std::round(double(current) / double(max) * 100.0) : double(current));
        info.isCharging = boolean(d, PowerSources::isChargingKey).value_or(false);
        const auto state = text(d, PowerSources::powerSourceStateKey);
        // A missing state and an unrecognised one both end as unknown.
        info.source = !state                                  ? PowerSource::unknown
                      : *state == QLatin1String("AC Power")      ? PowerSource::ac
                      : *state == QLatin1String("Battery Power") ? PowerSource::battery
                                                                 : PowerSource::unknown;
        // Zero and negative times are not taken over as estimates; the same holds for the time to
        // full below, where at least 1 means the same for integers.
        if (const auto empty = integer(d, PowerSources::timeToEmptyKey); empty && *empty > 0)
            info.minutesToEmpty = int(*empty);
        if (const auto full = integer(d, PowerSources::timeToFullKey); full && *full >= 1)
            info.minutesToFull = int(*full);
        return info;
    }
    return std::nullopt;
}

PowerSourceProvider::PowerSourceProvider(PowerSources& sources) : m_sources(sources) {}

PowerSourceProvider::~PowerSourceProvider() { stop(); }

CapabilityState PowerSourceProvider::state(Capability) const
{
    if (!readBattery(m_sources.descriptions()))
        return CapabilityState::unavailable(Capability::battery, id(), QStringLiteral("This computer has no battery"));
    CapabilityState s;
    s.capability = Capability::battery;
    s.status = CapabilityStatus::available;
    s.path = ImplementationPath::publicAPI;
    s.providerID = id();
    s.method = QStringLiteral("Power sources");
    return s;
}

void PowerSourceProvider::start(EventSink sink)
{
    m_emit = std::move(sink);
    // Read before connecting, so the first change signal already has a baseline to be compared
    // with.
    m_last = readBattery(m_sources.descriptions());
    m_source = QObject::connect(&m_sources, &PowerSources::changed, &m_sources, [this] { powerSourcesChanged(); });
}

void PowerSourceProvider::stop()
{
    // The connection's context is m_sources, so it would outlive this provider and call into it if
    // it were not cut here.
    QObject::disconnect(m_source);
    m_emit = nullptr;
}

void PowerSourceProvider::powerSourcesChanged()
{
    const auto reading = readBattery(m_sources.descriptions());
    // When the battery cannot be read, m_last keeps its value, so the next event still carries the
    // last known reading as the previous one.
    if (!reading || reading == m_last)
        return;
    // Stored before the event goes out, so a change arriving while the sink runs is compared with
    // the new reading.
    const auto previous = std::exchange(m_last, reading);
    if (m_emit)
        m_emit(SystemEvent::batteryChanged(*reading, previous));
}

} // namespace vesk
