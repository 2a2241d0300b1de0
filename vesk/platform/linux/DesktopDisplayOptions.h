#pragma once

#include "vesk/platform/DisplayOptions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileSystemWatcher>
#include <QHash>
#include <QVariant>

#include <memory>
#include <vector>

namespace vesk {

// The desktop's own switches, through the XDG desktop portal's settings where it runs: GNOME's
// "enable-animations" off or KDE's animation speed 0 reduce motion; the portal's high-contrast
// preference ("contrast" 1) or GNOME's "high-contrast" reduce transparency. Changes arrive as the
// portal's SettingChanged. Without a portal on the bus, KDE's kdeglobals file is read and watched,
// and on a GNOME-like desktop GNOME's two switches are read and followed through GSettings, in
// process: its "changed" signals arrive on the main thread's GLib context, which Qt's loop runs.
class DesktopDisplayOptions final : public DisplayOptions {
    Q_OBJECT
public:
    // `kdeglobals` is the KDE settings file read when no portal answers; `gnome`: GNOME's switches
    // are read then too.
    DesktopDisplayOptions(const QDBusConnection& bus, QString kdeglobals, bool gnome = false, QObject* parent = nullptr);
    ~DesktopDisplayOptions() override;

    bool reduceMotion() const override { return m_reduceMotion; }
    bool reduceTransparency() const override { return m_reduceTransparency; }

    // $XDG_CONFIG_HOME/kdeglobals.
    static QString defaultKdeGlobals();
    // Whether the desktop ($XDG_CURRENT_DESKTOP) keeps its switches in GNOME's settings.
    static bool defaultGnome();
    static bool isGnomeLike(const QString& currentDesktop);

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void read(const QString& space, const QString& key);
    void withoutPortal();
    void followKdeGlobals();
    void followGSettings();
    void gnomeSaid(const QString& space, const QString& key, bool value);
    void readKdeGlobals();
    void update();

    QDBusConnection m_bus;
    QString m_kdeglobals;
    QHash<QString, QVariant> m_portal; // "namespace/key" → the value the portal last gave
    std::optional<double> m_kdeAnimationFactor; // from the file, without a portal
    bool m_gnomeDesktop = false;
    QHash<QString, bool> m_gnome; // "schema/key" → what GSettings last said, without a portal
    bool m_followingGSettings = false;
    struct GnomeSwitch;
    std::vector<std::unique_ptr<GnomeSwitch>> m_gnomeSwitches;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
};

} // namespace vesk
