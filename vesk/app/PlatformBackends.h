#pragma once

#include "vesk/app/NotificationCapture.h"
#include "vesk/platform/PanelWindow.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;

namespace vesk {

class Accessibility;
class AccessibilityTree;
class AppAudio;
class AutomationPermissions;
class CallApps;
class Contacts;
class TextRecognizer;
class DesktopEntryWorkspace;
class DisplayServer;
class DisplayOptions;
class DragSensing;
class FileEvents;
class FileOpener;
class FileReveal;
class GlobalHotKey;
class GlobalInput;
class IconTheme;
class LanguageModel;
class LoginItem;
class MediaPlayers;
class OutputAudio;
class PointerClicks;
class PostedCallApps;
class Pasteboard;
class Permissions;
class PrivacySettings;
class PowerSources;
class ProcessTable;
class ScreenCapture;
class WindowList;
class Screens;
class SessionEvents;
class Sharing;
class Sounds;
class SystemInfo;
class SystemLog;
class VolumeKeys;
class UrlLoader;
class Workspace;

// Every platform service the application runs on, chosen in one place and built once, right after
// the application object exists; whoever needs one is handed it. Members left empty (tests) are
// services the caller does without.
struct PlatformBackends {
    PlatformBackends();
    PlatformBackends(PlatformBackends&&) noexcept;
    PlatformBackends& operator=(PlatformBackends&&) noexcept;
    ~PlatformBackends();

    std::shared_ptr<SystemLog> systemLog;
    // An X11 session, or a Wayland one that vesk reaches through XWayland.
    std::shared_ptr<DisplayServer> displayServer;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<SessionEvents> session;
    PanelWindowFactory makePanel; // one island panel per call
    // The desktop's input and windows, for the island's pointer, clicks, drags and hot key.
    std::unique_ptr<GlobalInput> input;
    std::unique_ptr<WindowList> windows;
    std::unique_ptr<MediaPlayers> mediaPlayers;
    std::unique_ptr<GlobalHotKey> hotKey;
    std::unique_ptr<DragSensing> drag;
    // The desktop's reduce-motion and high-contrast switches, which every view's motion follows.
    std::shared_ptr<DisplayOptions> displayOptions;
    // The problem report's.
    std::shared_ptr<SystemInfo> systemInfo;
    std::shared_ptr<Sharing> sharing;
    std::shared_ptr<FileReveal> reveal;
    // Notification capture's: the tree banners are read from, the server that feeds it (started
    // when the launch reaches it, since it takes the bus name; it serves while it lives), installed
    // applications, sounds (the system activities' chimes too), and the scripts replies may run.
    std::shared_ptr<Accessibility> accessibility;
    using NotificationServerFactory = std::function<NotificationCapture::Server(std::function<void()> availabilityChanged)>;
    NotificationServerFactory makeNotificationServer;
    // Whether a banner scan of `accessibility` is cheap enough to run on the main thread.
    std::function<bool()> bannerScanHere;
    std::shared_ptr<Workspace> workspace;
    // The desktop's icon theme, set up for every icon name anything draws (applications' Icon=,
    // notifications' icons, file types).
    std::shared_ptr<IconTheme> iconTheme;
    std::shared_ptr<Sounds> sounds;
    std::shared_ptr<AutomationPermissions> automation;
    std::shared_ptr<LanguageModel> languageModel; // suggested replies
    // Downloads of artwork and site icons.
    std::shared_ptr<UrlLoader> urlLoader;
    // This user's processes.
    std::shared_ptr<ProcessTable> processes;
    // The system activities'.
    std::unique_ptr<OutputAudio> outputAudio;
    std::unique_ptr<VolumeKeys> volumeKeys;
    std::unique_ptr<PowerSources> powerSources;
    std::unique_ptr<FileEvents> fileEvents;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<FileOpener> fileOpener;
    std::unique_ptr<ScreenCapture> screenCapture;
    // Why the setting that hides the system's own screenshot preview does nothing here (no
    // screenshot tool reads it); empty where one does.
    QString noScreenshotPreview;
    // Why the setting that hides other banners does nothing here (vesk is the notification
    // server, so nothing else draws any); empty where it hides the system's own.
    QString noOtherBanners;
    // Why "notch.haptics" has nothing to tap here; empty where the pointing device plays haptics.
    QString noHaptics;
    // The calls': which applications place calls (the notification server adds those that post
    // call notifications), who records and plays, and the contacts callers' photos come from.
    std::shared_ptr<CallApps> callApps;
    std::unique_ptr<AppAudio> appAudio;
    std::shared_ptr<Contacts> contacts;
    std::shared_ptr<TextRecognizer> textRecognizer; // reads pictures of call alerts
    std::shared_ptr<PointerClicks> pointerClicks;   // presses what was found in such a picture
    // The settings window's and the permission center's.
    std::shared_ptr<Permissions> permissions;
    std::shared_ptr<PrivacySettings> privacySettings;
    std::shared_ptr<LoginItem> loginItem;

    // The Linux/X11 backends.
    static PlatformBackends forThisSystem();
    // The same in two steps: first what the notification server runs on (the tree it feeds, the
    // installed applications, the icon theme, the call apps; cheap to make, no display needed), so
    // the launch can start serving before the rest is built; then the rest.
    static PlatformBackends forNotificationServing();
    void addTheRestOfThisSystem();
    // The kind of session this process was started in (read before the application exists).
    static std::shared_ptr<DisplayServer> displayServerOfThisSession();
    // The screen recorder for `server`'s session: none can start on a Wayland session, where
    // XWayland gives x11grab a black screen.
    static std::unique_ptr<ScreenCapture> screenCaptureFor(const DisplayServer& server);
    // What the banner-restoring helper needs: the tree and the screens, nothing that starts work.
    static PlatformBackends forBannerWatchdog();
    // The desktop's notification server on `bus`, feeding `tree`: it follows "notifications.enabled"
    // (switched off, the bus name is released) and calls `availabilityChanged` whenever banners
    // become readable or not. `workspace` (may be null) names clients and finds their icons by their
    // desktop entries. Its banner window is pictured from the notifications it shows. `callApps`
    // (may be null) learns every application that posts a call notification. Icon names are looked
    // up in `icons` (none: only icons given as files show).
    static NotificationCapture::Server startNotificationServer(AccessibilityTree& tree, const QDBusConnection& bus,
                                                               std::shared_ptr<const DesktopEntryWorkspace> workspace,
                                                               std::function<void()> availabilityChanged,
                                                               std::shared_ptr<PostedCallApps> callApps = nullptr,
                                                               std::shared_ptr<const IconTheme> icons = nullptr);
};

} // namespace vesk
