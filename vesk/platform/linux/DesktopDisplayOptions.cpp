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

// GIO's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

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

// One of GNOME's switches, followed while it lives.
struct DesktopDisplayOptions::GnomeSwitch {
    DesktopDisplayOptions* owner = nullptr;
    QString space;
    QString key;
    GSettings* settings = nullptr;
    gulong handler = 0;

    ~GnomeSwitch()
    {
        g_signal_handler_disconnect(settings, handler);
        g_object_unref(settings);
    }

    void read() const
    {
        GVariant* value = g_settings_get_value(settings, key.toLatin1().constData());
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
            owner->gnomeSaid(space, key, g_variant_get_boolean(value));
        g_variant_unref(value);
    }

    static void changed(GSettings*, const gchar*, gpointer self) { static_cast<GnomeSwitch*>(self)->read(); }
};

DesktopDisplayOptions::DesktopDisplayOptions(const QDBusConnection& bus, QString kdeglobals, bool gnome, QObject* parent)
    : DisplayOptions(parent), m_bus(bus), m_kdeglobals(std::move(kdeglobals)), m_gnomeDesktop(gnome)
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

DesktopDisplayOptions::~DesktopDisplayOptions() = default;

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

bool DesktopDisplayOptions::defaultGnome()
{
    return isGnomeLike(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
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
    if (m_followingGSettings || !m_gnomeDesktop)
        return;
    m_followingGSettings = true;
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (!schemas)
        return;
    for (const Setting& s : {gnomeAnimations, gnomeHighContrast}) {
        // A desktop without GNOME's schemas installed has neither switch; GSettings would abort on it.
        GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, s.space, TRUE);
        if (!schema)
            continue;
        if (!g_settings_schema_has_key(schema, s.key)) {
            g_settings_schema_unref(schema);
            continue;
        }
        auto watch = std::make_unique<GnomeSwitch>();
        watch->owner = this;
        watch->space = QLatin1String(s.space);
        watch->key = QLatin1String(s.key);
        watch->settings = g_settings_new_full(schema, nullptr, nullptr);
        g_settings_schema_unref(schema);
        // Connected before the first read: a backend reports changes only of keys read since.
        const QByteArray signal = "changed::" + QByteArray(s.key);
        watch->handler = g_signal_connect(watch->settings, signal.constData(), G_CALLBACK(GnomeSwitch::changed), watch.get());
        watch->read();
        m_gnomeSwitches.push_back(std::move(watch));
    }
}

void DesktopDisplayOptions::gnomeSaid(const QString& space, const QString& key, bool value)
{
    m_gnome.insert(slot(space, key), value);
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
