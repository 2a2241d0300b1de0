/*
 * Mirrors UPower's devices over D-Bus and translates them into the common description keys on
 * request. The constructor asks for the device list and the OnBattery flag, subscribes to signals,
 * then loads each device's properties with blocking calls. After that the slots keep m_devices,
 * m_order and m_onBattery up to date and emit changed. descriptions makes no D-Bus call; it runs
 * describe over the stored properties.
 */
#include "vesk/platform/linux/UPowerPowerSources.h"
#include "vesk/platform/linux/DBusProperties.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <cmath>

namespace vesk {

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString rootPath = QStringLiteral("/org/freedesktop/UPower");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");

constexpr uint batteryType = 2;
// UPower's device states.
constexpr uint charging = 1, fullyCharged = 4, pendingCharge = 5;

// Checked by stored type because QVariant would also convert a numeric string; a missing property
// is an invalid variant and fails too.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Minutes from UPower's seconds; -1 (still estimating) for 0 or a value of the wrong type.
QVariant minutes(const QVariant& seconds)
{
    // A missing or non-numeric value gives an invalid variant, and describe then leaves the key
    // out instead of storing -1.
    if (!isNumber(seconds))
        return {};
    const qint64 s = seconds.toLongLong();
    // Whole minutes, rounded down: 5400 seconds gives 90, and 59 gives 0, which is still distinct
    // from the -1 for no estimate.
    return s > 0 ? QVariant(int(s / 60)) : QVariant(-1);
}

} // namespace

QVariantMap UPowerPowerSources::describe(const QVariantMap& device, bool onBattery)
{
    QVariantMap d;
    const QVariant type = device.value(QStringLiteral("Type"));
    const QVariant powerSupply = device.value(QStringLiteral("PowerSupply"));
    // PowerSupply separates a battery that runs the computer from one inside a peripheral such as
    // a mouse, which becomes Other. A property of an unexpected type also leads to Other.
    const bool internal = type.typeId() == QMetaType::UInt && type.toUInt() == batteryType
                          && powerSupply.typeId() == QMetaType::Bool && powerSupply.toBool();
    d.insert(QLatin1String(typeKey), internal ? QStringLiteral("InternalBattery") : QStringLiteral("Other"));
    if (const QVariant p = device.value(QStringLiteral("Percentage")); isNumber(p))
        d.insert(QLatin1String(currentCapacityKey), int(std::lround(p.toDouble())));
    // UPower's Percentage is already out of 100, so the maximum is fixed.
    d.insert(QLatin1String(maxCapacityKey), 100);
    d.insert(QLatin1String(powerSourceStateKey), onBattery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power"));
    const QVariant state = device.value(QStringLiteral("State"));
    if (state.typeId() == QMetaType::UInt) {
        const uint s = state.toUInt();
        d.insert(QLatin1String(isChargingKey), s == charging);
        // These two states override the daemon-wide flag: a fully charged battery is shown on AC
        // power even while onBattery is true.
        if (s == fullyCharged || s == pendingCharge)
            d.insert(QLatin1String(powerSourceStateKey), QStringLiteral("AC Power"));
    }
    if (const QVariant m = minutes(device.value(QStringLiteral("TimeToEmpty"))); m.isValid())
        d.insert(QLatin1String(timeToEmptyKey), m);
    if (const QVariant m = minutes(device.value(QStringLiteral("TimeToFull"))); m.isValid())
        d.insert(QLatin1String(timeToFullKey), m);
    return d;
}

UPowerPowerSources::UPowerPowerSources(QDBusConnection bus, QObject* parent) : PowerSources(parent), m_bus(std::move(bus))
{
    // Leaving here, or after a failed device list, keeps m_available false, so descriptions
    // answers nullopt rather than an empty list.
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, rootPath, service, QStringLiteral("EnumerateDevices"));
    // Blocks the constructing thread for up to 3 seconds; the OnBattery query and each load can
    // add as much again.
    const QDBusReply<QList<QDBusObjectPath>> reply = m_bus.call(call, QDBus::Block, 3000);
    if (!reply.isValid())
        return;
    m_available = true;
    QDBusMessage get = QDBusMessage::createMethodCall(service, rootPath, dbusPropertiesInterface(), QStringLiteral("Get"));
    get.setArguments({service, QStringLiteral("OnBattery")});
    const QDBusReply<QVariant> onBattery = m_bus.call(get, QDBus::Block, 3000);
    // A failed or wrongly typed reply counts as not on battery.
    m_onBattery = onBattery.isValid() && onBattery.value().typeId() == QMetaType::Bool && onBattery.value().toBool();

    m_bus.connect(service, rootPath, dbusPropertiesInterface(), QStringLiteral("PropertiesChanged"), this,
                  SLOT(daemonPropertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(service, rootPath, service, QStringLiteral("DeviceAdded"), this, SLOT(deviceAdded(QDBusObjectPath)));
    m_bus.connect(service, rootPath, service, QStringLiteral("DeviceRemoved"), this, SLOT(deviceRemoved(QDBusObjectPath)));
    // Every device's changes, whichever path: the path comes with the message.
    m_bus.connect(service, QString(), dbusPropertiesInterface(), QStringLiteral("PropertiesChanged"), this,
                  SLOT(devicePropertiesChanged(QString, QVariantMap, QStringList)));
    for (const QDBusObjectPath& path : reply.value())
        load(path.path());
}

void UPowerPowerSources::load(const QString& path)
{
    QDBusMessage getAll = QDBusMessage::createMethodCall(service, path, dbusPropertiesInterface(), QStringLiteral("GetAll"));
    getAll.setArguments({deviceInterface});
    const QDBusReply<QVariantMap> reply = m_bus.call(getAll, QDBus::Block, 3000);
    // On failure nothing is stored: a new device stays unlisted and a known one keeps its earlier
    // properties.
    if (!reply.isValid())
        return;
    // A path loaded twice keeps its place in the order and has its properties replaced, so it is
    // never listed twice.
    if (!m_order.contains(path))
        m_order << path;
    m_devices.insert(path, reply.value());
}

std::optional<QList<QVariantMap>> UPowerPowerSources::descriptions() const
{
    if (!m_available)
        return std::nullopt;
    QList<QVariantMap> out;
    // m_order fixes the sequence of the result: enumerated devices first, later additions at the
    // end.
    for (const QString& path : m_order)
        out << describe(m_devices.value(path), m_onBattery);
    return out;
}

void UPowerPowerSources::devicePropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // The subscription covers every path, so the sender is known only from the message being
    // handled; message() is valid only while a slot runs for a D-Bus call.
    const QString path = message().path();
    // Also drops the daemon's own property changes, which reach this slot too, and devices not
    // loaded. The check must come before operator[] below, which would insert an empty entry for
    // an unknown path.
    if (interface != deviceInterface || !m_devices.contains(path))
        return;
    QVariantMap& device = m_devices[path];
    // The signal carries only the properties that changed, so they are merged into the stored map;
    // replacing the map would lose the rest.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        device.insert(it.key(), it.value());
    // The parameter named changed hides the signal, hence the explicit this.
    emit this->changed();
}

void UPowerPowerSources::daemonPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // Other daemon properties have no effect on the descriptions, so they cause no announcement.
    if (interface != service || !changed.contains(QStringLiteral("OnBattery")))
        return;
    const QVariant v = changed.value(QStringLiteral("OnBattery"));
    m_onBattery = v.typeId() == QMetaType::Bool && v.toBool();
    emit this->changed();
}

void UPowerPowerSources::deviceAdded(const QDBusObjectPath& path)
{
    load(path.path());
    emit changed();
}

void UPowerPowerSources::deviceRemoved(const QDBusObjectPath& path)
{
    // Both containers drop the path together; one left in m_order alone would be described from an
    // empty map as an Other device.
    m_order.removeAll(path.path());
    m_devices.remove(path.path());
    emit changed();
}

} // namespace vesk
