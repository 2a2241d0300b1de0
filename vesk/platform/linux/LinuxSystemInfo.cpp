#include "vesk/platform/linux/LinuxSystemInfo.h"

#include "vesk/platform/DisplayOptions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <unistd.h>

namespace vesk {

namespace {

// One line of text from a kernel or config file: up to the first NUL, invalid UTF-8 replaced,
// control characters turned into spaces, trimmed.
QString factText(const QByteArray& raw)
{
    const qsizetype nul = raw.indexOf('\0');
    QString text = QString::fromUtf8(nul >= 0 ? raw.left(nul) : raw);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text.simplified();
}

// The value of `name` in an os-release file (shell-style KEY=value, value possibly quoted).
QString osReleaseValue(const QByteArray& file, const QByteArray& name)
{
    for (const QByteArray& rawLine : file.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith(name + '='))
            continue;
        QByteArray value = line.mid(name.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        value.replace("\\\"", "\"");
        value.replace("\\\\", "\\");
        return factText(value);
    }
    return {};
}

// A value of the desktop portal's settings, or nothing when the portal or the setting is missing.
std::optional<QVariant> portalSetting(const QString& space, const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << space << key;
    // Short time-out: the report waits on this, and a missing portal must not stall it.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    // "Read" wraps the value in one or two variants, depending on the portal's version.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

LinuxSystemInfo::LinuxSystemInfo(QString root, std::shared_ptr<const DisplayOptions> display)
    : m_root(std::move(root)), m_display(std::move(display))
{
}

QByteArray LinuxSystemInfo::readFile(const QString& path) const
{
    QFile file(m_root + path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

std::optional<QString> LinuxSystemInfo::hardwareModel() const
{
    const QString vendor = factText(readFile(QStringLiteral("/sys/devices/virtual/dmi/id/sys_vendor")));
    const QString product = factText(readFile(QStringLiteral("/sys/devices/virtual/dmi/id/product_name")));
    QString model;
    if (!product.isEmpty())
        model = (vendor.isEmpty() || product.startsWith(vendor)) ? product : vendor + QLatin1Char(' ') + product;
    else
        model = vendor;
    if (model.isEmpty()) // boards without DMI (ARM) name themselves in the device tree
        model = factText(readFile(QStringLiteral("/proc/device-tree/model")));
    if (model.isEmpty())
        return std::nullopt;
    return model;
}

std::optional<QString> LinuxSystemInfo::processorName() const
{
    const QByteArray info = readFile(QStringLiteral("/proc/cpuinfo"));
    for (const char* field : {"model name", "Hardware", "cpu model"}) {
        for (const QByteArray& line : info.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0 || line.left(colon).trimmed() != field)
                continue;
            const QString value = factText(line.mid(colon + 1));
            if (!value.isEmpty())
                return value;
        }
    }
    return std::nullopt;
}

quint64 LinuxSystemInfo::physicalMemoryBytes() const
{
    for (const QByteArray& line : readFile(QStringLiteral("/proc/meminfo")).split('\n')) {
        if (!line.startsWith("MemTotal:"))
            continue;
        const QList<QByteArray> parts = line.mid(9).simplified().split(' ');
        bool ok = false;
        const quint64 kib = parts.value(0).toULongLong(&ok);
        if (ok)
            return kib * 1024;
    }
    if (!m_root.isEmpty())
        return 0;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
}

QString LinuxSystemInfo::operatingSystem() const
{
    QByteArray release = readFile(QStringLiteral("/etc/os-release"));
    if (release.isEmpty())
        release = readFile(QStringLiteral("/usr/lib/os-release"));
    QString name = osReleaseValue(release, "PRETTY_NAME");
    if (name.isEmpty())
        name = (osReleaseValue(release, "NAME") + QLatin1Char(' ') + osReleaseValue(release, "VERSION")).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    const QString kernel = factText(readFile(QStringLiteral("/proc/sys/kernel/osrelease")));
    return kernel.isEmpty() ? name : name + QStringLiteral(", kernel ") + kernel;
}

bool LinuxSystemInfo::isBuiltInConnector(const QString& name)
{
    for (const auto prefix : {QLatin1String("eDP"), QLatin1String("LVDS"), QLatin1String("DSI")})
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

std::vector<ReportScreenInfo> LinuxSystemInfo::screens() const
{
    std::vector<ReportScreenInfo> list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect frame = screen->geometry();
        // No Linux screen reports a camera housing, so the top inset is always 0.
        list.push_back({double(frame.width()), double(frame.height()), screen->devicePixelRatio(),
                        isBuiltInConnector(screen->name()), 0.0, screen == primary});
    }
    return list;
}

std::optional<bool> LinuxSystemInfo::reduceMotion() const
{
    if (m_display)
        return m_display->reduceMotion();
    if (const auto animations = portalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                              QStringLiteral("enable-animations"));
        animations && animations->metaType() == QMetaType::fromType<bool>())
        return !animations->toBool();
    if (const auto factor = portalSetting(QStringLiteral("org.kde.kdeglobals.KDE"),
                                          QStringLiteral("AnimationDurationFactor"))) {
        bool ok = false;
        const double value = factor->toDouble(&ok);
        if (ok)
            return value == 0.0;
    }
    return std::nullopt;
}

// The desktop's high-contrast switch stands for reduce transparency.
std::optional<bool> LinuxSystemInfo::reduceTransparency() const
{
    if (m_display)
        return m_display->reduceTransparency();
    if (const auto contrast = portalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"))) {
        bool ok = false;
        const uint value = contrast->toUInt(&ok);
        if (ok)
            return value == 1;
    }
    if (const auto high = portalSetting(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"));
        high && high->metaType() == QMetaType::fromType<bool>())
        return high->toBool();
    return std::nullopt;
}

// X11 has no gate on reading other windows' accessibility or on capturing the screen; under
// Wayland the screen can only be captured through the portal, which the recorder does not use.
bool LinuxSystemInfo::accessibilityTrusted() const { return true; }
bool LinuxSystemInfo::screenCaptureAllowed() const
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Contacts come from a vCard folder the user chooses; there is no permission to ask for.
ContactsAuthorization LinuxSystemInfo::contactsAuthorization() const { return ContactsAuthorization::authorized; }

} // namespace vesk
