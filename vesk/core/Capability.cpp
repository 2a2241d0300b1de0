/*
 * Turns the capability, group and implementation path enumerators into the strings shown or stored
 * for them, and turns a raw value back into its capability. Everything about a single capability
 * comes from one constant table, read by position through row(), while group() works from the
 * enumerator's position alone. Groups and paths have no table and are named by switches. Nothing
 * here changes after it is first built, so the functions can be called in any order.
 */
#include "vesk/core/Capability.h"

namespace vesk {

namespace {

// Holds pointers to string literals rather than QStrings, so the whole table can be constexpr and
// needs no construction at startup. The QStrings are made on each call instead.
struct CapabilityRow {
    Capability capability;
    const char* rawValue;
    const char* title;
    const char* symbol;
};

// Indexed by the enumerator; the group follows from the position.
constexpr CapabilityRow rows[capabilityCount] = {
    {Capability::screenshot, "screenshot", "Screenshots", "camera.viewfinder"},
    {Capability::clipboard, "clipboard", "Clipboard", "doc.on.clipboard"},
    {Capability::volume, "volume", "Volume", "speaker.wave.3.fill"},
    {Capability::volumeKeys, "volumeKeys", "Volume keys & HUD", "speaker.wave.3.fill"},
    {Capability::brightnessBuiltin, "brightnessBuiltin", "Brightness (built-in)", "sun.max.fill"},
    {Capability::brightnessExternal, "brightnessExternal", "Brightness (external)", "sun.max.fill"},
    {Capability::battery, "battery", "Battery", "battery.100percent.bolt"},
    {Capability::calendar, "calendar", "Upcoming events", "calendar"},
    {Capability::screenRecording, "screenRecording", "Screen recording", "record.circle"},
    {Capability::timer, "timer", "Timer", "timer"},
    {Capability::outputDevice, "outputDevice", "Output device", "airplayaudio"},
    {Capability::dragDrop, "dragDrop", "Drag & drop", "square.and.arrow.down"},
    {Capability::fileTray, "fileTray", "File Tray", "tray.full.fill"},
    {Capability::airDropSend, "airDropSend", "AirDrop", "dot.radiowaves.left.and.right"},
    {Capability::fileReceived, "fileReceived", "Incoming files", "doc.fill"},
    {Capability::downloads, "downloads", "Download progress", "arrow.down.circle"},
    {Capability::nowPlaying, "nowPlaying", "Now Playing", "music.note"},
    {Capability::playbackControl, "playbackControl", "Playback control", "playpause.fill"},
    {Capability::lastPlayed, "lastPlayed", "Last played", "music.note"},
    {Capability::upNext, "upNext", "Up Next", "music.note"},
    {Capability::notificationsRead, "notificationsRead", "Notifications from other apps", "bell.fill"},
    {Capability::notificationActions, "notificationActions", "Notification actions", "bell.fill"},
    {Capability::messagesRead, "messagesRead", "Messages \u2014 read", "message.fill"},
    {Capability::messagesSend, "messagesSend", "Messages \u2014 send", "message.fill"},
    {Capability::messagesReply, "messagesReply", "Messages \u2014 reply", "message.fill"},
    {Capability::tapbacks, "tapbacks", "Tapbacks", "heart.fill"},
    {Capability::callObserve, "callObserve", "Incoming calls", "phone.fill"},
    {Capability::callIdentity, "callIdentity", "Caller identity", "phone.fill"},
    {Capability::callAnswer, "callAnswer", "Answer calls", "phone.fill"},
    {Capability::callDecline, "callDecline", "Decline calls", "phone.down.fill"},
    {Capability::callEnd, "callEnd", "End calls", "phone.down.fill"},
    {Capability::callControls, "callControls", "In-call controls", "phone.fill"},
};

// Precondition: the value is a declared enumerator, since the index is not checked. The table must
// keep the order of the enum: a row out of place would give one capability the strings of another,
// and the stored enumerator is not compared here.
const CapabilityRow& row(Capability capability)
{
    return rows[int(capability)];
}

} // namespace

const std::array<Capability, capabilityCount>& allCapabilities()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference. The language makes this initialisation happen once even when threads
    // race for it.
    static const auto all = [] {
        std::array<Capability, capabilityCount> list{};
        for (int i = 0; i < capabilityCount; ++i)
            list[std::size_t(i)] = rows[i].capability;
        return list;
    }();
    return all;
}

QString toString(Capability capability)
{
    return QString::fromLatin1(row(capability).rawValue);
}

// The inverse of toString(Capability): a linear scan over the 32 rows, comparing whole strings.
// Display titles are not matched, so "timer" finds Capability::timer but "Timer" gives none, as
// does an empty string.
std::optional<Capability> capabilityFromRawValue(const QString& rawValue)
{
    for (const auto& r : rows)
        if (rawValue == QLatin1String(r.rawValue))
            return r.capability;
    return std::nullopt;
}

QString toString(CapabilityGroup group)
{
    // With no default case, compilers that check switches over enums can warn when a new
    // enumerator is left out. A value outside the enum falls through to the null string below.
    switch (group) {
    case CapabilityGroup::core: return QStringLiteral("core");
    case CapabilityGroup::files: return QStringLiteral("files");
    case CapabilityGroup::media: return QStringLiteral("media");
    case CapabilityGroup::communication: return QStringLiteral("communication");
    }
    return {};
}

QString displayName(CapabilityGroup group)
{
    switch (group) {
    case CapabilityGroup::core: return QStringLiteral("Core");
    case CapabilityGroup::files: return QStringLiteral("Files");
    case CapabilityGroup::media: return QStringLiteral("Media");
    case CapabilityGroup::communication: return QStringLiteral("Communication");
    }
    return {};
}

QString title(Capability capability)
{
    // Titles are decoded as UTF-8, unlike the other columns, because the Messages rows contain a
    // dash outside Latin-1, which fromLatin1 would split into several wrong characters.
    return QString::fromUtf8(row(capability).title);
}

QString symbol(Capability capability)
{
    return QString::fromLatin1(row(capability).symbol);
}

// Each test names the last member of its group and relies on the earlier tests having failed. For
// example, fileTray is at position 12: past outputDevice (10) but not past downloads (15), so it
// belongs to files. A capability added after upNext counts as communication, and one added at the
// end of an earlier group needs that group's boundary moved to it.
CapabilityGroup group(Capability capability)
{
    const int position = int(capability);
    if (position <= int(Capability::outputDevice))
        return CapabilityGroup::core;
    if (position <= int(Capability::downloads))
        return CapabilityGroup::files;
    if (position <= int(Capability::upNext))
        return CapabilityGroup::media;
    return CapabilityGroup::communication;
}

QString toString(ImplementationPath path)
{
    switch (path) {
    case ImplementationPath::publicAPI: return QStringLiteral("publicAPI");
    case ImplementationPath::appSpecificAPI: return QStringLiteral("appSpecificAPI");
    case ImplementationPath::automation: return QStringLiteral("automation");
    case ImplementationPath::filesystem: return QStringLiteral("filesystem");
    case ImplementationPath::accessibility: return QStringLiteral("accessibility");
    case ImplementationPath::privateExperimental: return QStringLiteral("privateExperimental");
    case ImplementationPath::unavailable: return QStringLiteral("unavailable");
    }
    return {};
}

QString label(ImplementationPath path)
{
    // These labels are for display and can be shorter than the case name: privateExperimental
    // reads "Private" here but "privateExperimental" from toString.
    switch (path) {
    case ImplementationPath::publicAPI: return QStringLiteral("Public API");
    case ImplementationPath::appSpecificAPI: return QStringLiteral("App API");
    case ImplementationPath::automation: return QStringLiteral("Automation");
    case ImplementationPath::filesystem: return QStringLiteral("Filesystem");
    case ImplementationPath::accessibility: return QStringLiteral("Accessibility");
    case ImplementationPath::privateExperimental: return QStringLiteral("Private");
    case ImplementationPath::unavailable: return QStringLiteral("Unavailable");
    }
    return {};
}

} // namespace vesk
