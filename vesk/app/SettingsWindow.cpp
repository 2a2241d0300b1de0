/*
 * Joins the platform's ports and the running controllers to the settings panes. The constructor
 * builds the Apple Events access, the permission helper and the permission center in that order,
 * since each is handed to a later one, and then fills one services record that the panes read. A
 * port that is absent leaves its entry empty or at its default, or a key-backed switch takes its
 * place. The view is made from that record on the first open, with the pane factories registered
 * until then.
 */
#include "vesk/app/SettingsWindow.h"

#include "vesk/app/MenuBarIcon.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/app/Relaunch.h"
#include "vesk/core/AppleEvents.h"
#include "vesk/core/DiagnosticsLog.h"
#include "vesk/core/FileLocations.h"
#include "vesk/music/SystemNowPlayingProvider.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/onboarding/PermissionHelper.h"
#include "vesk/platform/Permissions.h"
#include "vesk/platform/PrivacySettings.h"
#include "vesk/platform/Screens.h"
#include "vesk/platform/Sharing.h"
#include "vesk/platform/WindowList.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/settings/CapabilitiesPane.h"
#include "vesk/settings/FeatureSwitch.h"
#include "vesk/settings/GeneralPane.h"
#include "vesk/settings/KeyBackedSwitch.h"
#include "vesk/settings/LabsPane.h"
#include "vesk/settings/PermissionsPane.h"
#include "vesk/settings/SettingsView.h"
#include "vesk/system/MediaKeyTap.h"
#include "vesk/platform/ScreenCapture.h"
#include "vesk/platform/GlobalHotKey.h"
#include "vesk/platform/Pasteboard.h"
#include "vesk/platform/VolumeKeys.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>

namespace vesk {

namespace {

// A running subsystem's own switch, as the settings see it.
class ControllerSwitch final : public FeatureSwitch {
public:
    // The published values are held by reference and stay the controller's own, so the controller
    // has to outlive this switch. A null refusal means the subsystem has no such text to show.
    ControllerSwitch(Published<bool>& enabled, Published<bool>& trusted, std::function<void(bool)> set, std::function<void()> ask,
                     const Published<QString>* refusal = nullptr)
        : m_enabled(enabled), m_trusted(trusted), m_refusal(refusal), m_set(std::move(set)), m_ask(std::move(ask))
    {
    }
    const Published<bool>& enabled() const override { return m_enabled; }
    const Published<bool>& trusted() const override { return m_trusted; }
    const Published<QString>* refusal() const override { return m_refusal; }
    void setEnabled(bool on) override { m_set(on); }
    void askTrust() override { m_ask(); }

private:
    Published<bool>& m_enabled;
    Published<bool>& m_trusted;
    const Published<QString>* m_refusal;
    std::function<void(bool)> m_set;
    std::function<void()> m_ask;
};

// Whether an installed desktop entry's id is Spotify's, letter case aside.
bool spotifyInstalled()
{
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        // Only entries directly in each applications folder are listed; subfolders are not
        // searched.
        const QStringList entries = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QString& entry : entries)
            if (entry.compare(QStringLiteral("com.spotify.client.desktop"), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// An entry's Icon is a theme name or an absolute path to a regular file; nothing relative, no "..".
std::optional<QString> safeIcon(const std::optional<QString>& icon)
{
    if (!icon || icon->isEmpty())
        return std::nullopt;
    // Without a slash it is taken as a theme name, and ".." anywhere in it is refused: "firefox"
    // passes, "a..b" does not.
    if (!icon->contains(QLatin1Char('/')))
        return icon->contains(QLatin1String("..")) ? std::nullopt : icon;
    const QFileInfo info(*icon);
    // In a path only a whole ".." component is refused: "/usr/share/a..b.png" passes if the file
    // exists, "/usr/share/../b.png" never does. isFile() follows symbolic links, so a link to a
    // regular file passes as well.
    if (!info.isAbsolute() || icon->split(QLatin1Char('/')).contains(QLatin1String("..")) || !info.isFile())
        return std::nullopt;
    return icon;
}

// The switch has no default, so the compiler can warn when a provider status is added and not
// mapped here. The return after it covers a value outside the enumeration, which reads as off.
StatusRules::NowPlaying nowPlayingState(SystemNowPlayingProvider::Status status)
{
    switch (status) {
    case SystemNowPlayingProvider::Status::off: return StatusRules::NowPlaying::off;
    case SystemNowPlayingProvider::Status::running: return StatusRules::NowPlaying::running;
    case SystemNowPlayingProvider::Status::failed: return StatusRules::NowPlaying::failed;
    }
    return StatusRules::NowPlaying::off;
}

} // namespace

// Everything is read from m_setup, because the parameter has been moved from by the time the body
// runs. The platform may be null; each use below checks for it, and the services are then filled
// from the rest of the setup alone.
SettingsWindow::SettingsWindow(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    PlatformBackends* p = m_setup.platform;
    if (p && p->automation)
        m_appleEvents = std::make_unique<AppleEvents>(p->automation, *m_setup.scheduler);
    // The center needs both ports. Without them m_center stays null, the services carry a null
    // center and makeView registers no permissions pane.
    if (p && p->permissions && p->privacySettings) {
        PermissionCenter::Hooks hooks;
        if (p->makePanel) {
            PermissionHelper::Setup helper;
            helper.makePanel = p->makePanel;
            helper.windows = p->windows.get();
            helper.settings = p->privacySettings.get();
            helper.screens = p->screens.get();
            helper.scheduler = m_setup.scheduler;
            // The helper is built before the center, so this looks m_center up when it is called
            // instead of capturing a pointer that is still null here. Closing goes through the
            // center, which started the guiding, and not straight to the helper.
            helper.close = [this] {
                if (m_center)
                    m_center->stopGuiding();
            };
            helper.icon = menuBarIcon();
            helper.executablePath = QCoreApplication::applicationFilePath();
            m_helper = std::make_unique<PermissionHelper>(std::move(helper));
            // The raw pointer stays good for the center's whole life, because m_helper is declared
            // before m_center and is therefore destroyed after it.
            hooks.showHelper = [helper = m_helper.get()](PermissionKind kind) { helper->show(kind); };
            hooks.hideHelper = [helper = m_helper.get()] { helper->hide(); };
        }
        // The arguments are copied into the hook, so it doesn't depend on this window object.
        hooks.relaunch = [launch = m_setup.launchArguments] { Relaunch::relaunchThisApplication(launch); };
        m_center = std::make_unique<PermissionCenter>(*p->permissions, *p->privacySettings, m_appleEvents.get(),
                                                      m_setup.scheduler, std::move(hooks));
        // No reason given becomes an empty string, which here stands for recording being
        // available.
        if (p->screenCapture)
            m_center->setScreenRecordingUnavailable(p->screenCapture->unavailable().value_or(QString()));
        PermissionCenter* center = m_center.get();
        // The user may change a permission in another application, so the state is read again on
        // each return to this one. With the center as the context object, the connection ends when
        // the center is destroyed.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, center, [center](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                center->refresh();
        });
    }

    Permissions* permissions = p ? p->permissions.get() : nullptr;
    m_services.registry = m_setup.registry;
    m_services.permissionCenter = m_center.get();
    m_services.permissions = permissions;
    m_services.appleEvents = m_appleEvents.get();
    // With a running controller the switch shows and changes the controller's live state;
    // otherwise it works on the stored key alone. Asking for trust goes to the permissions port,
    // and does nothing when there is none.
    if (auto* n = m_setup.notifications)
        m_services.notifications = std::make_shared<ControllerSwitch>(
            n->enabled, n->trusted, [n](bool on) { n->setEnabled(on); },
            [permissions] { if (permissions) permissions->requestAccessibility(); });
    else
        m_services.notifications = std::make_shared<KeyBackedSwitch>(Pref::notificationsEnabled, [permissions] {
            return !permissions || permissions->accessibilityTrusted();
        });
    // Here asking for trust starts the tap again instead of going to the permissions port, and the
    // tap's refusal is passed along so the settings can show it.
    if (auto* keys = m_setup.mediaKeys)
        m_services.volumeKeys = std::make_shared<ControllerSwitch>(
            keys->enabled(), keys->trusted(), [keys](bool on) { keys->setEnabled(on); }, [keys] { keys->start(); },
            &keys->refusal());
    else
        m_services.volumeKeys = std::make_shared<KeyBackedSwitch>(Pref::volumeKeysReplaceOverlay, [permissions] {
            return !permissions || permissions->accessibilityTrusted();
        });
    // Without a provider both functions stay empty, so a caller has to test them before calling.
    if (auto* np = m_setup.nowPlaying) {
        m_services.nowPlayingStatus = [np] { return std::optional(nowPlayingState(np->status().value())); };
        m_services.runNowPlaying = [np](bool on) { on ? np->start() : np->stop(); };
    }
    m_services.videoSources = m_setup.videoSources;
    m_services.loginItem = p ? p->loginItem.get() : nullptr;
    m_services.sounds = p ? p->sounds.get() : nullptr;
    m_services.reveal = p ? p->reveal.get() : nullptr;
    // An empty string again means there is nothing to report, for both of these texts.
    if (p && p->screenCapture) {
        m_services.recordingAlwaysShowsVesk = p->screenCapture->ownWindowsAlwaysIncluded().value_or(QString());
        m_services.recordingUnavailable = p->screenCapture->unavailable().value_or(QString());
    }
    if (p) {
        m_services.noScreenshotPreview = p->noScreenshotPreview;
        m_services.noOtherBanners = p->noOtherBanners;
        m_services.noHaptics = p->noHaptics;
        if (p->hotKey)
            m_services.shortcutReach = p->hotKey->limitedReach();
        if (p->volumeKeys)
            m_services.volumeKeysReach = p->volumeKeys->limitedReach();
        if (p->pasteboard)
            m_services.clipboardUnknownOwners = p->pasteboard->unknownOwners();
        if (p->sharing)
            m_services.noFileSending = p->sharing->airDropUnavailableReason();
    }
    if (p && p->screens) {
        const Screens* screens = p->screens.get();
        // The screens are listed afresh on each call, so a display connected later counts. A top
        // safe-area inset is enough by itself: a screen not marked built-in but with an inset of
        // 32 still gives true.
        m_services.builtInDisplay = [screens] {
            const auto list = screens->screens();
            return std::any_of(list.begin(), list.end(),
                               [](const ScreenInfo& s) { return s.isBuiltIn || s.safeAreaTopInset > 0; });
        };
    }
    m_services.shortcutRefusal = m_setup.shortcutRefusal;
    m_services.reportProblem = m_setup.reportProblem;
    m_services.setDiagnosticsEnabled = [](bool on) { setDiagnosticsEnabled(on); };
    m_services.versionText = appVersionText();
    m_services.diagnosticsFolder = FileLocations::logsDir();
    if (p && p->workspace) {
        // The closures below share ownership of the workspace, so it lives at least as long as
        // they do.
        std::shared_ptr<Workspace> workspace = p->workspace;
        m_services.applicationName = [workspace](const QString& id) { return workspace->applicationName(id); };
        // Icons can be looked up only through desktop entries; with another kind of workspace
        // applicationIcon stays empty.
        if (auto entries = std::dynamic_pointer_cast<DesktopEntryWorkspace>(workspace))
            m_services.applicationIcon = [entries](const QString& id) { return safeIcon(entries->iconForApplicationID(id)); };
    }
    // Stored as a function, so the folders are searched at each call and an application installed
    // meanwhile is found.
    m_services.spotifyInstalled = spotifyInstalled;
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::setPaneFactory(SettingsPane pane, std::function<QWidget*()> factory)
{
    // Copied here before the move below, so the factory is kept for makeView when no view exists
    // yet. Registering the same pane again replaces the earlier entry.
    m_extraFactories[pane] = factory;
    if (m_view)
        m_view->setPaneFactory(pane, std::move(factory));
}

void SettingsWindow::makeView()
{
    m_view = std::make_unique<SettingsView>(m_router);
    // The factories read the services through this pointer when a pane is built. m_view is
    // declared after m_services and m_center, so it is destroyed before what its factories point
    // to.
    const SettingsServices* services = &m_services;
    m_view->setPaneFactory(SettingsPane::general, [services] { return new GeneralPane(*services); });
    m_view->setPaneFactory(SettingsPane::capabilities, [services] { return new CapabilitiesPane(*services); });
    if (m_center)
        m_view->setPaneFactory(SettingsPane::permissions, [center = m_center.get()] { return new PermissionsPane(*center); });
    if (m_setup.registry)
        m_view->setPaneFactory(SettingsPane::labs, [registry = m_setup.registry] { return new LabsPane(*registry); });
    // Handed over last, after the built-in factories for the same view.
    for (const auto& [pane, factory] : m_extraFactories)
        m_view->setPaneFactory(pane, factory);
}

void SettingsWindow::open(SettingsPane pane)
{
    // Set before the view may exist, so a view made by this very call already finds the wanted
    // pane in the router it is given.
    m_router.pane.set(pane);
    open();
}

void SettingsWindow::open()
{
    if (!m_view)
        makeView();
    m_view->open();
}

} // namespace vesk
