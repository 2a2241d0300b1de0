#pragma once

#include "vesk/platform/PowerSources.h"

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace vesk {

// Power sources read from /sys/class/power_supply, for machines without UPower: each supply of type
// Battery whose scope is not Device (a mouse's battery) is a battery; a Mains or USB supply online
// means AC power. A udev monitor on the power_supply subsystem says when to read again.
class SysfsPowerSources final : public PowerSources {
    Q_OBJECT
public:
    explicit SysfsPowerSources(QString root = QStringLiteral("/sys/class/power_supply"), QObject* parent = nullptr);
    ~SysfsPowerSources() override;

    std::optional<QList<QVariantMap>> descriptions() const override;

    // Reads the tree again and announces a change (the udev monitor calls it).
    void rescan();

private:
    void readUdev();

    QString m_root;
    QList<QVariantMap> m_descriptions;
    bool m_readable = false;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vesk
