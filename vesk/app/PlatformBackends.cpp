#include "vesk/app/PlatformBackends.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/platform/AccessibilityTree.h"
#include "vesk/platform/linux/CanberraSounds.h"
#include "vesk/platform/linux/ComposedBannerCapture.h"
#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/DesktopDisplayOptions.h"
#include "vesk/platform/linux/DesktopFileOpener.h"
#include "vesk/platform/linux/FfmpegScreenCapture.h"
#include "vesk/platform/linux/FileManagerReveal.h"
#include "vesk/platform/linux/FreedesktopNotificationServer.h"
#include "vesk/platform/linux/XdgIconTheme.h"
#include "vesk/platform/linux/InotifyFileEvents.h"
#include "vesk/platform/linux/JournalSystemLog.h"
#include "vesk/platform/linux/LinuxAutomationPermissions.h"
#include "vesk/platform/linux/NoLanguageModel.h"
#include "vesk/platform/linux/NoScreenCapture.h"
#include "vesk/platform/linux/NetworkUrlLoader.h"
#include "vesk/platform/linux/LinuxDisplayServer.h"
#include "vesk/platform/linux/LinuxSystemInfo.h"
#include "vesk/platform/linux/LogindSessionEvents.h"
#include "vesk/platform/linux/ProcProcessTable.h"
#include "vesk/platform/linux/PostedCallApps.h"
#include "vesk/platform/linux/PulseAppAudio.h"
#include "vesk/platform/linux/PulseConnection.h"
#include "vesk/platform/linux/PulseOutputAudio.h"
#include "vesk/platform/linux/MprisMediaPlayers.h"
#include "vesk/platform/linux/QtPasteboard.h"
#include "vesk/platform/linux/QtScreens.h"
#include "vesk/platform/linux/SysfsPowerSources.h"
#include "vesk/platform/linux/UPowerPowerSources.h"
#include "vesk/platform/linux/TesseractTextRecognizer.h"
#include "vesk/platform/linux/XTestPointerClicks.h"
#include "vesk/platform/linux/VCardFolderContacts.h"
#include "vesk/platform/linux/WaylandCompositor.h"
#include "vesk/platform/linux/X11DragSensing.h"
#include "vesk/platform/linux/X11GlobalHotKey.h"
#include "vesk/platform/linux/X11GlobalInput.h"
#include "vesk/platform/linux/X11PanelWindow.h"
#include "vesk/platform/linux/X11VolumeKeys.h"
#include "vesk/platform/linux/X11WindowList.h"
#include "vesk/platform/linux/XdgEmailSharing.h"
#include "vesk/platform/linux/NoPrivacySettings.h"
#include "vesk/platform/linux/X11Permissions.h"
#include "vesk/platform/linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace vesk {

PlatformBackends::PlatformBackends() = default;
PlatformBackends::PlatformBackends(PlatformBackends&&) noexcept = default;
PlatformBackends& PlatformBackends::operator=(PlatformBackends&&) noexcept = default;
PlatformBackends::~PlatformBackends() = default;

PlatformBackends PlatformBackends::forThisSystem()
{
    PlatformBackends b = forNotificationServing();
    b.addTheRestOfThisSystem();
    return b;
}

PlatformBackends PlatformBackends::forNotificationServing()
{
    PlatformBackends b;
    b.systemLog = std::make_shared<JournalSystemLog>();
    // Banners are the notifications applications send to our own server, shown in our own tree.
    auto tree = std::make_shared<AccessibilityTree>();
    auto workspace = std::make_shared<DesktopEntryWorkspace>();
    auto icons = std::make_shared<XdgIconTheme>(
        XdgIconTheme::Setup{{}, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)});
    workspace->setIconTheme(icons);
    b.iconTheme = icons;
    auto callApps = std::make_shared<PostedCallApps>();
    b.accessibility = tree;
    // Our own tree, read in memory: with the banner window and a few dozen banners a scan takes
    // microseconds, so it runs where the look does; a flood of banners goes to the scan queue.
    b.bannerScanHere = [weakTree = std::weak_ptr<AccessibilityTree>(tree)] {
        const auto t = weakTree.lock();
        return t && t->elementCount() <= 400;
    };
    // A softphone rings while its call alert (or in-call banner) is on our server's window.
    callApps->setCallShown([weakTree = std::weak_ptr<AccessibilityTree>(tree)] {
        const auto t = weakTree.lock();
        if (!t)
            return false;
        for (const qint64 pid : t->applicationPIDs(QStringLiteral("com.apple.notificationcenterui")))
            for (const AXElement& window : t->children(t->applicationElement(pid)))
                for (const AXElement& element : t->children(window)) {
                    const auto identifier = t->value(element, QStringLiteral("AXIdentifier"));
                    if (identifier && std::holds_alternative<QString>(*identifier)
                        && std::get<QString>(*identifier) == QLatin1String("FACETIME_NOTIFICATION"))
                        return true;
                }
        return false;
    });
    b.workspace = workspace;
    b.callApps = callApps;
    b.makeNotificationServer = [tree, workspace, callApps, icons](std::function<void()> availabilityChanged) {
        // A connection of its own: the shared one made on the main thread holds every call back
        // until the main loop runs, which is after the whole launch; this one is served at once.
        return startNotificationServer(*tree, QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("vesk.notifications")),
                                       workspace, std::move(availabilityChanged), callApps, icons);
    };
    b.noOtherBanners = QStringLiteral("No other banners to hide: vesk is this desktop’s notification server.");
    return b;
}

void PlatformBackends::addTheRestOfThisSystem()
{
    PlatformBackends& b = *this;
    if (!b.systemLog)
        b.systemLog = std::make_shared<JournalSystemLog>();
    // Launches and quits as the user's service manager reports them; none without one.
    if (const auto entries = std::dynamic_pointer_cast<DesktopEntryWorkspace>(b.workspace))
        entries->watchApplications(QDBusConnection::sessionBus());
    b.displayServer = displayServerOfThisSession();
    b.screens = std::make_unique<QtScreens>();
    b.session = std::make_unique<LogindSessionEvents>();
    // XWayland's compositor reads no X input shape: the panels' windows shrink to what takes clicks.
    const auto extent = b.displayServer->session() == DisplayServer::Session::wayland ? X11PanelWindow::Extent::regions
                                                                                     : X11PanelWindow::Extent::frame;
    b.makePanel = [extent] { return std::make_unique<X11PanelWindow>(extent); };
    b.input = std::make_unique<X11GlobalInput>();
    b.windows = std::make_unique<X11WindowList>();
    b.mediaPlayers = std::make_unique<MprisMediaPlayers>(QDBusConnection::sessionBus());
    auto x11HotKey = std::make_unique<X11GlobalHotKey>();
    // XWayland sees the keyboard only while one of its own windows has the focus.
    const bool wayland = b.displayServer->session() == DisplayServer::Session::wayland;
    if (wayland)
        x11HotKey->setLimitedReach(QStringLiteral("On a Wayland session it works only while an X window has the focus."));
    b.hotKey = std::move(x11HotKey);
    b.drag = std::make_unique<X11DragSensing>();
    b.displayOptions = std::make_shared<DesktopDisplayOptions>(QDBusConnection::sessionBus(), DesktopDisplayOptions::defaultKdeGlobals(),
                                                               DesktopDisplayOptions::defaultGnome());
    // The report states the motion settings the app follows (portal, kdeglobals or GSettings).
    b.systemInfo = std::make_shared<LinuxSystemInfo>(QString(), b.displayOptions);
    b.sharing = std::make_shared<XdgEmailSharing>();
    b.reveal = std::make_shared<FileManagerReveal>();
    b.sounds = std::make_shared<CanberraSounds>();
    b.automation = std::make_shared<LinuxAutomationPermissions>();
    b.languageModel = std::make_shared<NoLanguageModel>();
    b.urlLoader = std::make_shared<NetworkUrlLoader>();
    b.processes = std::make_shared<ProcProcessTable>();

    // One connection to the sound server carries the volume and the call apps' audio.
    auto pulse = std::make_shared<PulseConnection>();
    b.outputAudio = std::make_unique<PulseOutputAudio>(pulse);
    auto x11VolumeKeys = std::make_unique<X11VolumeKeys>();
    if (wayland)
        x11VolumeKeys->setLimitedReach(
            QStringLiteral("On a Wayland session the volume keys reach vesk only while an X window has the focus."));
    b.volumeKeys = std::move(x11VolumeKeys);
    // UPower where its daemon answers, else the kernel's power-supply folder.
    if (auto upower = std::make_unique<UPowerPowerSources>(); upower->isAvailable())
        b.powerSources = std::move(upower);
    else
        b.powerSources = std::make_unique<SysfsPowerSources>();
    b.fileEvents = std::make_unique<InotifyFileEvents>();
    // A Wayland program's copy reaches X from the compositor's own window, under the compositor's
    // name: the program that made it is unknown, and marks the bridge doesn't carry are lost.
    QtPasteboard::CompositorBridge bridge;
    if (wayland) {
        auto compositor =
            std::make_shared<const WaylandCompositor>(WaylandCompositor::socketPathIn(QProcessEnvironment::systemEnvironment()));
        bridge.isBridge = [compositor](pid_t pid) { return compositor->holdsSocket(pid); };
        bridge.unknownOwners = QStringLiteral(
            "On a Wayland session a copy made in a Wayland program reaches vesk through the compositor, which doesn’t say "
            "which program made it: this list can’t apply to it, and a password manager’s mark not to keep it may be lost "
            "on the way.");
    }
    b.pasteboard = std::make_unique<QtPasteboard>(nullptr, QtPasteboard::defaultAnswerWaitMs, std::move(bridge));
    b.fileOpener = std::make_unique<DesktopFileOpener>();
    b.screenCapture = screenCaptureFor(*b.displayServer);
    b.noScreenshotPreview = QStringLiteral("This desktop shows no such preview.");
    b.noHaptics = QStringLiteral("This desktop gives apps no way to tap the touchpad.");
    b.appAudio = std::make_unique<PulseAppAudio>(pulse);
    b.contacts = std::make_shared<VCardFolderContacts>(FileLocations::appSupportDir() + QStringLiteral("/contacts"));
    b.textRecognizer = std::make_shared<TesseractTextRecognizer>();
    b.pointerClicks = std::make_shared<XTestPointerClicks>(b.accessibility.get());
    b.permissions = std::make_shared<X11Permissions>();
    b.privacySettings = std::make_shared<NoPrivacySettings>();
    b.loginItem = std::make_shared<XdgAutostartLoginItem>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
        QCoreApplication::applicationFilePath());
}

std::shared_ptr<DisplayServer> PlatformBackends::displayServerOfThisSession()
{
    return std::make_shared<LinuxDisplayServer>();
}

std::unique_ptr<ScreenCapture> PlatformBackends::screenCaptureFor(const DisplayServer& server)
{
    if (server.session() == DisplayServer::Session::wayland)
        return std::make_unique<NoScreenCapture>(QStringLiteral("On a Wayland session the screen records as black through XWayland"));
    return std::make_unique<FfmpegScreenCapture>();
}

NotificationCapture::Server PlatformBackends::startNotificationServer(AccessibilityTree& tree, const QDBusConnection& bus,
                                                                      std::shared_ptr<const DesktopEntryWorkspace> workspace,
                                                                      std::function<void()> availabilityChanged,
                                                                      std::shared_ptr<PostedCallApps> callApps,
                                                                      std::shared_ptr<const IconTheme> icons)
{
    std::function<std::optional<QString>(const QString&)> desktopEntryName;
    if (workspace)
        desktopEntryName = [workspace](const QString& id) { return workspace->nameForApplicationID(id); };
    // Switched off at launch, the name is never taken: another server starting now must not lose it.
    auto server = std::make_unique<FreedesktopNotificationServer>(tree, bus, std::move(desktopEntryName),
                                                                  Defaults::standard().read(Pref::notificationsEnabled));
    FreedesktopNotificationServer* s = server.get();
    // The platform keeps the registry and the theme for longer than the server lives.
    s->setCallApps(callApps.get());
    s->setIconTheme(icons.get());
    if (workspace)
        s->setDesktopEntryIcon([workspace](const QString& appName, const QString& desktopEntry) -> std::optional<QString> {
            if (!desktopEntry.isEmpty())
                if (auto icon = workspace->iconForApplicationID(desktopEntry))
                    return icon;
            if (const auto id = workspace->applicationIDForName(appName))
                return workspace->iconForApplicationID(*id);
            return std::nullopt;
        });
    if (availabilityChanged)
        QObject::connect(s, &FreedesktopNotificationServer::availabilityChanged, s, std::move(availabilityChanged));
    const QString enabledKey = Pref::keyName(Pref::notificationsEnabled.name);
    QObject::connect(&Defaults::standard(), &Defaults::changed, s, [s, enabledKey](const QString& key) {
        if (key == enabledKey)
            s->setEnabled(Defaults::standard().read(Pref::notificationsEnabled));
    });
    NotificationCapture::Server started{std::move(server), std::make_unique<ComposedBannerCapture>(*s), {}, {}, {}};
    started.unread = [s] {
        // Taken here at no cost; made into banners where the archive is written.
        const FreedesktopNotificationServer::UnreadList unread = s->unreadList();
        const auto list = [unread] {
            QList<NotificationCapture::Unread> out;
            for (const FreedesktopNotificationServer::Unread& u : unread.list()) {
                Banner banner;
                if (!u.app.isEmpty())
                    banner.appName = u.app;
                banner.title = u.title;
                banner.body = u.body;
                out.append({u.key, std::move(banner), u.answeredAt});
            }
            return out;
        };
        return NotificationCapture::Waiting{unread.apps(), list};
    };
    started.watchUnread = [s](std::function<void()> changed) { s->onUnreadChanged = std::move(changed); };
    started.stopAnswering = [s] { s->stopAnswering(); };
    return started;
}

PlatformBackends PlatformBackends::forBannerWatchdog()
{
    PlatformBackends b;
    // The banners lived in the ended process's own tree; a helper's tree is empty, so there is
    // nothing to put back and the restore finds no Notification Center.
    b.accessibility = std::make_shared<AccessibilityTree>();
    b.screens = std::make_unique<QtScreens>();
    return b;
}

} // namespace vesk
