#include "vesk/platform/linux/DesktopDisplayOptions.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace vesk {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

struct Setting {
    const char* space;
    const char* key;
};
constexpr Setting gnomeAnimations{"org.gnome.desktop.interface", "enable-animations"};
constexpr Setting kdeAnimationFactor{"org.kde.kdeglobals.KDE", "AnimationDurationFactor"};
constexpr Setting appearanceContrast{"org.freedesktop.appearance", "contrast"};
constexpr Setting gnomeHighContrast{"org.gnome.desktop.a11y.interface", "high-contrast"};
constexpr Setting followed[] = {gnomeAnimations, kdeAnimationFactor, appearanceContrast, gnomeHighContrast};

QString slot(const QString& space, const QString& key) { return space + QLatin1Char('/') + key; }
QString slot(const Setting& s) { return slot(QLatin1String(s.space), QLatin1String(s.key)); }

// "Read" wraps the value in one or two variants, depending on the portal's version.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<double> number(const QVariant& value)
{
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// KDE's "AnimationDurationFactor" in the [KDE] group of a kdeglobals file; none when unset.
std::optional<double> kdeAnimationFactorIn(const QByteArray& text)
{
    bool inKde = false;
    std::optional<double> factor;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inKde = line == "[KDE]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inKde || eq < 0 || line.left(eq).trimmed() != "AnimationDurationFactor")
            continue;
        bool ok = false;
        const double n = line.mid(eq + 1).trimmed().toDouble(&ok);
        factor = ok ? std::optional<double>(n) : std::nullopt;
    }
    return factor;
}

} // namespace

DesktopDisplayOptions::DesktopDisplayOptions(const QDBusConnection& bus, QString kdeglobals, QString gsettings, QObject* parent)
    : DisplayOptions(parent), m_bus(bus), m_kdeglobals(std::move(kdeglobals)), m_gsettings(std::move(gsettings))
{
    if (!m_bus.isConnected()) {
        withoutPortal();
        return;
    }
    // Any sender: the portal may start, or be replaced, after us.
    m_bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QDBusMessage)));
    for (const Setting& s : followed)
        read(QLatin1String(s.space), QLatin1String(s.key));
}

QString DesktopDisplayOptions::defaultKdeGlobals()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kdeglobals");
}

void DesktopDisplayOptions::read(const QString& space, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << space << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, space, key] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            m_portal.insert(slot(space, key), unwrap(reply.arguments().constFirst()));
            update();
            return;
        }
        // A portal without this setting answers NotFound; no portal at all leaves the file.
        if (!reply.errorName().startsWith(QLatin1String("org.freedesktop.portal.")))
            withoutPortal();
    });
}

void DesktopDisplayOptions::settingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 3)
        return;
    const QString name = slot(args.at(0).toString(), args.at(1).toString());
    for (const Setting& s : followed)
        if (slot(s) == name) {
            m_portal.insert(name, unwrap(args.at(2)));
            update();
            return;
        }
}

QString DesktopDisplayOptions::defaultGSettings()
{
    if (!isGnomeLike(qEnvironmentVariable("XDG_CURRENT_DESKTOP")))
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("gsettings"));
}

bool DesktopDisplayOptions::isGnomeLike(const QString& currentDesktop)
{
    // Desktops that keep their interface switches in GNOME's schemas ("ubuntu:GNOME", "Budgie:GNOME", ...).
    static const QStringList gnomeLike{QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie"),
                                       QStringLiteral("Pantheon")};
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
        return gnomeLike.contains(name.trimmed(), Qt::CaseInsensitive);
    });
}

void DesktopDisplayOptions::withoutPortal()
{
    followKdeGlobals();
    followGSettings();
}

void DesktopDisplayOptions::followGSettings()
{
    if (m_followingGSettings || m_gsettings.isEmpty())
        return;
    m_followingGSettings = true;
    for (const Setting& s : {gnomeAnimations, gnomeHighContrast}) {
        const QString space = QLatin1String(s.space);
        const QString key = QLatin1String(s.key);
        // The monitor first, so a change made while the value is read is not lost.
        auto* monitor = new QProcess(this);
        monitor->setProcessChannelMode(QProcess::SeparateChannels);
        monitor->setStandardErrorFile(QProcess::nullDevice());
        connect(monitor, &QProcess::readyReadStandardOutput, this, [this, monitor, space, key] {
            while (monitor->canReadLine()) {
                // "enable-animations: false"
                const QByteArray line = monitor->readLine().trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon) == key.toLatin1())
                    gsettingsSaid(space, key, line.mid(colon + 1).trimmed());
            }
        });
        monitor->start(m_gsettings, {QStringLiteral("monitor"), space, key}, QIODevice::ReadOnly);

        auto* get = new QProcess(this);
        get->setStandardErrorFile(QProcess::nullDevice());
        connect(get, &QProcess::finished, this, [this, get, space, key](int code, QProcess::ExitStatus status) {
            get->deleteLater();
            if (status == QProcess::NormalExit && code == 0)
                gsettingsSaid(space, key, get->readAllStandardOutput().trimmed());
        });
        connect(get, &QProcess::errorOccurred, get, [get](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                get->deleteLater();
        });
        get->start(m_gsettings, {QStringLiteral("get"), space, key}, QIODevice::ReadOnly);
    }
}

void DesktopDisplayOptions::gsettingsSaid(const QString& space, const QString& key, const QByteArray& value)
{
    if (value != "true" && value != "false")
        return;
    m_gnome.insert(slot(space, key), value == "true");
    update();
}

void DesktopDisplayOptions::followKdeGlobals()
{
    if (m_watcher || m_kdeglobals.isEmpty())
        return;
    // The folder too: KDE replaces the file on each save, and it may not exist yet.
    m_watcher = new QFileSystemWatcher(this);
    const QString folder = QFileInfo(m_kdeglobals).absolutePath();
    if (QFileInfo::exists(folder))
        m_watcher->addPath(folder);
    const auto reread = [this] {
        if (QFileInfo::exists(m_kdeglobals) && !m_watcher->files().contains(m_kdeglobals))
            m_watcher->addPath(m_kdeglobals);
        readKdeGlobals();
    };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, reread);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, reread);
    reread();
}

void DesktopDisplayOptions::readKdeGlobals()
{
    QFile file(m_kdeglobals);
    m_kdeAnimationFactor = file.open(QIODevice::ReadOnly) ? kdeAnimationFactorIn(file.readAll()) : std::nullopt;
    update();
}

void DesktopDisplayOptions::update()
{
    // The portal's answer where it gave one, else what gsettings said.
    const auto portalOrGnome = [this](const Setting& s) {
        const QVariant v = m_portal.value(slot(s));
        if (v.isValid() || !m_gnome.contains(slot(s)))
            return v;
        return QVariant(m_gnome.value(slot(s)));
    };
    const QVariant animations = portalOrGnome(gnomeAnimations);
    std::optional<double> factor = m_kdeAnimationFactor;
    if (const QVariant v = m_portal.value(slot(kdeAnimationFactor)); v.isValid())
        factor = number(v);
    const bool motion = (animations.metaType() == QMetaType::fromType<bool>() && !animations.toBool())
                        || (factor && *factor == 0.0);

    const auto contrast = number(m_portal.value(slot(appearanceContrast)));
    const QVariant highContrast = portalOrGnome(gnomeHighContrast);
    const bool transparency = (contrast && *contrast == 1.0)
                              || (highContrast.metaType() == QMetaType::fromType<bool>() && highContrast.toBool());

    if (motion == m_reduceMotion && transparency == m_reduceTransparency)
        return;
    m_reduceMotion = motion;
    m_reduceTransparency = transparency;
    emit changed();
}

} // namespace vesk
