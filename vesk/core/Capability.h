#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vesk {

// What the island can do on this machine, in a fixed order (the registry walks them in it). The raw
// value of a capability is its case name.
enum class Capability {
    screenshot,
    clipboard,
    volume,
    volumeKeys,
    brightnessBuiltin,
    brightnessExternal,
    battery,
    calendar,
    screenRecording,
    timer,
    outputDevice,
    dragDrop,
    fileTray,
    airDropSend,
    fileReceived,
    downloads,
    nowPlaying,
    playbackControl,
    lastPlayed,
    upNext,
    notificationsRead,
    notificationActions,
    messagesRead,
    messagesSend,
    messagesReply,
    tapbacks,
    callObserve,
    callIdentity,
    callAnswer,
    callDecline,
    callEnd,
    callControls,
};

inline constexpr int capabilityCount = 32;
// Every capability in declaration order.
const std::array<Capability, capabilityCount>& allCapabilities();

QString toString(Capability capability); // the raw value
// The capability whose raw value is exactly `rawValue` (case-sensitive), or none.
std::optional<Capability> capabilityFromRawValue(const QString& rawValue);

enum class CapabilityGroup { core, files, media, communication };

inline constexpr std::array<CapabilityGroup, 4> allCapabilityGroups{
    CapabilityGroup::core, CapabilityGroup::files, CapabilityGroup::media, CapabilityGroup::communication};

QString toString(CapabilityGroup group);    // the case name: "core", …
QString displayName(CapabilityGroup group); // its raw value: "Core", "Files", "Media", "Communication"

QString title(Capability capability);  // display title
QString symbol(Capability capability); // symbol name of its glyph
CapabilityGroup group(Capability capability);

// How a provider reaches the system, in order of preference: publicAPI is the smallest and the
// registry prefers smaller paths. The enumerators compare by their raw values.
enum class ImplementationPath : int {
    publicAPI = 0,
    appSpecificAPI = 1,
    automation = 2,
    filesystem = 3,
    accessibility = 4,
    privateExperimental = 5,
    unavailable = 6,
};

inline constexpr std::array<ImplementationPath, 7> allImplementationPaths{
    ImplementationPath::publicAPI,     ImplementationPath::appSpecificAPI,      ImplementationPath::automation,
    ImplementationPath::filesystem,    ImplementationPath::accessibility,       ImplementationPath::privateExperimental,
    ImplementationPath::unavailable};

QString toString(ImplementationPath path);
QString label(ImplementationPath path); // "Public API", "App API", …
inline int rawValue(ImplementationPath path) { return int(path); }

} // namespace vesk
