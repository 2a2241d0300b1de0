/*
 * Builds battery descriptions from small text files, one folder per supply. rescan does all the
 * reading and replaces the stored list, while descriptions only returns it. The constructor scans
 * once, then lets a socket notifier on the udev monitor trigger readUdev, which empties the queue
 * and scans again. If the monitor can't be set up, the first scan stays in place until rescan is
 * called.
 */
#include "vesk/platform/linux/SysfsPowerSources.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <libudev.h>

#include <cmath>

namespace vesk {

namespace {

QString readText(const QString& folder, const char* name)
{
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Trimming removes the newline that sysfs puts after a value, so the text can be compared
    // exactly. A missing file reads as empty text, which readNumber turns into nullopt.
    return QString::fromLatin1(f.read(256)).trimmed();
}

std::optional<qint64> readNumber(const QString& folder, const char* name)
{
    bool ok = false;
    const qint64 v = readText(folder, name).toLongLong(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

} // namespace

SysfsPowerSources::SysfsPowerSources(QString root, QObject* parent) : PowerSources(parent), m_root(std::move(root))
{
    rescan();
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filter is added before receiving is enabled, so that it is in force from the first
    // event.
    if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "power_supply", nullptr) >= 0
        && udev_monitor_enable_receiving(m_monitor) >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readUdev(); });
    }
}

SysfsPowerSources::~SysfsPowerSources()
{
    // The notifier goes first because it watches a descriptor that the monitor closes when it is
    // released.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

std::optional<QList<QVariantMap>> SysfsPowerSources::descriptions() const
{
    if (!m_readable)
        return std::nullopt;
    return m_descriptions;
}

void SysfsPowerSources::readUdev()
{
    // The events' content is not used; each must still be taken and released, or the socket stays
    // readable and the notifier keeps firing. A burst of events ends in one scan.
    while (udev_device* device = udev_monitor_receive_device(m_monitor))
        udev_device_unref(device);
    rescan();
}

void SysfsPowerSources::rescan()
{
    const QDir root(m_root);
    // Keeps a missing folder (nullopt from descriptions) apart from a present one without
    // batteries (an empty list).
    m_readable = root.exists();
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    bool acOnline = false;
    bool anyAC = false;
    // A first pass over the supplies settles mains power, since a battery may sort before the
    // adapter its state depends on.
    for (const QString& name : names) {
        const QString folder = root.filePath(name);
        const QString type = readText(folder, "type");
        if (type == QLatin1String("Mains") || type == QLatin1String("USB")) {
            anyAC = true;
            acOnline = acOnline || readNumber(folder, "online") == 1;
        }
    }
    QList<QVariantMap> out;
    for (const QString& name : names) {
        const QString folder = root.filePath(name);
        if (readText(folder, "type") != QLatin1String("Battery"))
            continue;
        QVariantMap d;
        // A battery without a scope file counts as internal.
        const bool internal = readText(folder, "scope") != QLatin1String("Device");
        d.insert(QLatin1String(typeKey), internal ? QStringLiteral("InternalBattery") : QStringLiteral("Device"));
        const QString status = readText(folder, "status");
        // Drivers report either energy in µWh with power in µW, or charge in µAh with current in
        // µA; dividing within either pair gives hours.
        const auto energy = readNumber(folder, "energy_now") ? readNumber(folder, "energy_now") : readNumber(folder, "charge_now");
        const auto full = readNumber(folder, "energy_full") ? readNumber(folder, "energy_full") : readNumber(folder, "charge_full");
        const auto rate = readNumber(folder, "power_now") ? readNumber(folder, "power_now") : readNumber(folder, "current_now");
        // The kernel's percentage is preferred; otherwise the raw amounts are given, and the
        // reader must divide by the maximum.
        if (const auto capacity = readNumber(folder, "capacity")) {
            d.insert(QLatin1String(currentCapacityKey), int(*capacity));
            d.insert(QLatin1String(maxCapacityKey), 100);
        } else if (energy && full) {
            d.insert(QLatin1String(currentCapacityKey), qlonglong(*energy));
            d.insert(QLatin1String(maxCapacityKey), qlonglong(*full));
        }
        const bool charging = status == QLatin1String("Charging");
        const bool discharging = status == QLatin1String("Discharging");
        d.insert(QLatin1String(isChargingKey), charging);
        // With no adapter listed, a battery counts as on AC unless it is discharging, so Full or
        // an unknown status means AC.
        const bool onAC = anyAC ? acOnline : !discharging;
        d.insert(QLatin1String(powerSourceStateKey), onAC ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));
        // A rate of zero or below gives no estimate, which also avoids dividing by zero.
        const bool haveRate = rate && *rate > 0 && energy;
        // For example, 30000000 µWh at 15000000 µW is 2 hours, stored as 120 minutes; -1 stands
        // for no estimate.
        d.insert(QLatin1String(timeToEmptyKey),
                 discharging && haveRate ? int(std::lround(double(*energy) / double(*rate) * 60)) : -1);
        d.insert(QLatin1String(timeToFullKey), charging && haveRate && full
                                                   ? int(std::lround(double(*full - *energy) / double(*rate) * 60))
                                                   : -1);
        out << d;
    }
    m_descriptions = out;
    emit changed();
}

} // namespace vesk
