#pragma once

#include "vesk/core/DefaultsValue.h"

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <string_view>

// The single table of every preference key: name, type and the value a reader applies when the
// key is missing or holds another type. Every reader goes through these constants.
namespace vesk::Pref {

struct BoolKey {
    std::string_view name;
    bool fallback;
};
struct IntKey {
    std::string_view name;
    qint64 fallback;
};
struct DoubleKey {
    std::string_view name;
    double fallback;
};
struct TextKey {
    std::string_view name;
    std::string_view fallback;
};
struct TextListKey {
    std::string_view name;
    std::span<const std::string_view> fallback;
};
struct DataKey {
    std::string_view name; // missing: empty data
};
struct DataListKey {
    std::string_view name; // missing: empty list
};
// Keys that take an identifier (a bundle identifier) at their end.
struct BoolPrefixKey {
    std::string_view prefix;
    bool fallback;
};

// Password managers and the keychain app as a Linux clipboard owner presents them: desktop entry
// id, Flatpak id, executable name. In order: 1Password, Bitwarden, GNOME Passwords and Keys, KDE
// Wallet (Plasma 5, then 6), KeePassXC. LastPass and Dashlane have no Linux application.
inline constexpr std::array<std::string_view, 12> defaultIgnoredApps{
    "1password",          "com.onepassword.OnePassword",    "com.bitwarden.desktop",   "bitwarden",
    "org.gnome.seahorse.Application", "seahorse",           "org.kde.kwalletmanager5", "kwalletmanager5",
    "org.kde.kwalletmanager",         "kwalletmanager",     "org.keepassxc.KeePassXC", "keepassxc"};

// display
inline constexpr TextKey displayScreen{"display.screen.v2", "builtInNotch"};
inline constexpr TextKey displayActivate{"display.activate.v2", "clickIsland"};
// The in-memory display options' switches for tests; the app follows the desktop's own switches.
inline constexpr BoolKey displayReduceMotion{"display.reduceMotion", false};
inline constexpr BoolKey displayReduceTransparency{"display.reduceTransparency", false};
// notch
inline constexpr TextKey notchClickOpens{"notch.clickOpens", "music"};
inline constexpr BoolKey notchOpenOnHover{"notch.openOnHover", false};
inline constexpr BoolKey notchHaptics{"notch.haptics", true};
inline constexpr TextKey notchShortcut{"notch.shortcut", "off"};
// home
inline constexpr TextKey homeHiddenSections{"home.hiddenSections", ""};
inline constexpr DataKey homeLastPlayed{"home.lastPlayed"};
// pills
inline constexpr TextKey pillsDuration{"pills.duration", "normal"};
inline constexpr BoolKey pillsCopied{"pills.copied", true};
inline constexpr BoolKey pillsBattery{"pills.battery", true};
inline constexpr TextKey pillsSound{"pills.sound", "off"};
// messages, reply
inline constexpr BoolKey messagesSuggestions{"messages.suggestions", true};
inline constexpr BoolKey messagesCelebrations{"messages.celebrations", true};
inline constexpr TextListKey replyNoInlineApps{"reply.noInlineApps", {}};
// focus
inline constexpr BoolKey focusQuietHours{"focus.quietHours", false};
inline constexpr IntKey focusQuietFrom{"focus.quietFrom", 1320};
inline constexpr IntKey focusQuietTo{"focus.quietTo", 420};
inline constexpr BoolKey focusHideInFullScreen{"focus.hideInFullScreen", true};
// clipboard
inline constexpr TextListKey clipboardIgnoredApps{"clipboard.ignoredApps", defaultIgnoredApps};
// notifications
inline constexpr BoolKey notificationsEnabled{"notifications.enabled", true};
inline constexpr BoolKey notificationsOnlyInVesk{"notifications.onlyInVesk", false};
inline constexpr BoolKey notificationsHideMusicBanners{"notifications.hideMusicBanners", true};
inline constexpr BoolKey notificationsAskedAccessibility{"notifications.askedAccessibility", false};
// volume keys, recording, now playing
inline constexpr BoolKey volumeKeysReplaceOverlay{"volumeKeys.replaceOverlay", false};
inline constexpr BoolKey recordingIncludesVesk{"recording.includesVesk", true};
inline constexpr BoolKey nowPlayingSystemWide{"nowPlaying.systemWide", true};
// per-application consents
inline constexpr BoolPrefixKey webMediaOptIn{"webMedia.optIn.", false};
inline constexpr BoolPrefixKey youtubeOptIn{"youtube.optIn.", false};
inline constexpr BoolPrefixKey automationAsked{"automation.asked.", false};
// windows and stores
inline constexpr TextKey floatingPlayerOrigin{"floatingPlayer.origin", ""};
inline constexpr DataListKey fileTrayBookmarks{"fileTray.bookmarks"};
// onboarding, diagnostics, watchdog, settings, labs
inline constexpr BoolKey onboardingDone{"onboarding.done", false};
inline constexpr BoolKey onboardingTakeOverAsked{"onboarding.takeOverAsked", false};
inline constexpr BoolKey diagnosticsEnabled{"diagnostics.enabled", true};
inline constexpr DoubleKey watchdogLastRestart{"watchdog.lastRestart", 0.0};
inline constexpr BoolKey settingsSidebarCollapsed{"settings.sidebarCollapsed", false};
inline constexpr BoolKey trialDynamicIsland{"trial.dynamicIsland", true};

// The system screenshot domain (a second store).
namespace ScreenCapture {
inline constexpr BoolKey showThumbnail{"show-thumbnail", true}; // absent: the system shows its preview
inline constexpr TextKey location{"location", ""};               // absent or empty: the Desktop
inline constexpr TextKey name{"name", ""};                       // absent or empty: built-in prefixes
} // namespace ScreenCapture

// The full key name of a prefix key for one identifier.
inline QString keyFor(const BoolPrefixKey& key, const QString& identifier)
{
    return QString::fromLatin1(key.prefix.data(), qsizetype(key.prefix.size())) + identifier;
}
inline QString keyName(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

// One row of the table, for code that walks every key (the problem report lists every Bool).
struct KeyInfo {
    std::string_view name;
    DefaultsType type;
    std::optional<DefaultsValue> fallback; // none: "nothing stored" is the default
    bool isPrefix = false;
};

std::span<const KeyInfo> allKeys();

} // namespace vesk::Pref
