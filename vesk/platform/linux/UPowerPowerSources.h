#pragma once

#include "vesk/platform/PowerSources.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>

namespace vesk {

// Power sources from UPower over D-Bus: every device it lists, described in the key dictionary,
// kept current from its PropertiesChanged signals (and DeviceAdded/DeviceRemoved).
class UPowerPowerSources final : public PowerSources, protected QDBusContext {
    Q_OBJECT
public:
    explicit UPowerPowerSources(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    // UPower answered on this bus.
    bool isAvailable() const { return m_available; }

    std::optional<QList<QVariantMap>> descriptions() const override;

    // One UPower device's properties in the key dictionary; `onBattery` is UPower's own flag.
    static QVariantMap describe(const QVariantMap& device, bool onBattery);

private slots:
    void devicePropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void daemonPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void deviceAdded(const QDBusObjectPath& path);
    void deviceRemoved(const QDBusObjectPath& path);

private:
    void load(const QString& path);

    QDBusConnection m_bus;
    bool m_available = false;
    bool m_onBattery = false;
    QStringList m_order;
    QHash<QString, QVariantMap> m_devices;
};

} // namespace vesk
