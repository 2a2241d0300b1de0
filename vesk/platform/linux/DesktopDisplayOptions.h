#pragma once

#include "vesk/platform/DisplayOptions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileSystemWatcher>
#include <QHash>
#include <QProcess>
#include <QVariant>

namespace vesk {

// The desktop's own switches, through the XDG desktop portal's settings where it runs: GNOME's
// "enable-animations" off or KDE's animation speed 0 reduce motion; the portal's high-contrast
// preference ("contrast" 1) or GNOME's "high-contrast" reduce transparency. Changes arrive as the
// portal's SettingChanged. Without a portal on the bus, KDE's kdeglobals file is read and watched,
// and on a GNOME-like desktop GNOME's two switches are read and monitored through `gsettings`.
class DesktopDisplayOptions final : public DisplayOptions {
    Q_OBJECT
public:
    // `kdeglobals` is the KDE settings file read when no portal answers; `gsettings` the program
    // asked then for GNOME's switches (empty: none is asked).
    DesktopDisplayOptions(const QDBusConnection& bus, QString kdeglobals, QString gsettings = {}, QObject* parent = nullptr);

    bool reduceMotion() const override { return m_reduceMotion; }
    bool reduceTransparency() const override { return m_reduceTransparency; }

    // $XDG_CONFIG_HOME/kdeglobals.
    static QString defaultKdeGlobals();
    // The gsettings program where the desktop ($XDG_CURRENT_DESKTOP) keeps GNOME's settings and
    // the program is installed; empty otherwise.
    static QString defaultGSettings();
    static bool isGnomeLike(const QString& currentDesktop);

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void read(const QString& space, const QString& key);
    void withoutPortal();
    void followKdeGlobals();
    void followGSettings();
    void gsettingsSaid(const QString& space, const QString& key, const QByteArray& value);
    void readKdeGlobals();
    void update();

    QDBusConnection m_bus;
    QString m_kdeglobals;
    QHash<QString, QVariant> m_portal; // "namespace/key" → the value the portal last gave
    std::optional<double> m_kdeAnimationFactor; // from the file, without a portal
    QString m_gsettings;
    QHash<QString, bool> m_gnome; // "schema/key" → what gsettings last said, without a portal
    bool m_followingGSettings = false;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
};

} // namespace vesk
