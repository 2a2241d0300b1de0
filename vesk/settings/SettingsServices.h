#pragma once

#include "vesk/settings/StatusRules.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class AppleEvents;
class BrowserVideoProvider;
class CapabilityRegistry;
class FeatureSwitch;
class FileReveal;
class LoginItem;
class PermissionCenter;
class Permissions;
class Sounds;

// What the settings panes work with, handed in by the composition root. Switches of subsystems
// that don't run here are key-backed stand-ins.
struct SettingsServices {
    CapabilityRegistry* registry = nullptr;
    PermissionCenter* permissionCenter = nullptr;
    Permissions* permissions = nullptr;
    AppleEvents* appleEvents = nullptr;
    std::shared_ptr<FeatureSwitch> notifications;
    std::shared_ptr<FeatureSwitch> volumeKeys;
    // The system-wide now-playing source: its status (none when it doesn't exist) and its start/stop.
    std::function<std::optional<StatusRules::NowPlaying>()> nowPlayingStatus;
    std::function<void(bool)> runNowPlaying;
    // A media source for each installed browser, in table order.
    std::vector<std::shared_ptr<BrowserVideoProvider>> videoSources;
    LoginItem* loginItem = nullptr;
    Sounds* sounds = nullptr;
    FileReveal* reveal = nullptr;
    // Why screen recordings always show vesk here (the recorder cannot leave its windows out);
    // empty where "Show vesk in screen recordings" works.
    QString recordingAlwaysShowsVesk;
    // Why nothing can be recorded here at all; empty where recordings start.
    QString recordingUnavailable;
    // Why there is no system screenshot preview to hide here; empty where that switch works.
    QString noScreenshotPreview;
    // Why no other program's banners are there to hide here; empty where "Show notifications only
    // in vesk" hides them.
    QString noOtherBanners;
    // Why files dropped on the island cannot be sent on to nearby devices here; empty where they can.
    QString noFileSending;
    // Whether a built-in display (or one with a notch) is attached now; unset: one is.
    std::function<bool()> builtInDisplay;
    // Why "Haptic feedback" cannot tap anything here; empty where it can.
    QString noHaptics;
    // Why the chosen keyboard shortcut does nothing (another program holds it); empty when it works.
    std::function<QString()> shortcutRefusal;
    // When the keyboard shortcut and the volume keys reach vesk only part of the time (a Wayland
    // session: while an X window has the focus); empty where they reach it whatever has the focus.
    QString shortcutReach;
    QString volumeKeysReach;
    // Why some copies' programs are unknown, so the clipboard's ignore list can't apply to them;
    // empty where every copy's program is known.
    QString clipboardUnknownOwners;
    std::function<void()> reportProblem;
    std::function<void(bool)> setDiagnosticsEnabled;
    QString versionText;
    QString diagnosticsFolder;
    // Installed applications: a desktop id's Name (none when not installed) and the desktop
    // entry's icon (a theme name or an absolute file).
    std::function<std::optional<QString>(const QString& desktopID)> applicationName;
    std::function<std::optional<QString>(const QString& desktopID)> applicationIcon;
    std::function<bool()> spotifyInstalled;
    // Where "Add App…" starts.
    QString applicationsFolder = QStringLiteral("/usr/share/applications");
};

} // namespace vesk
