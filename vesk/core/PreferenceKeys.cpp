/*
 * Flattens the typed preference keys into one table of uniform rows, so code can walk them without
 * knowing each key's type. An info() overload per key type picks the type tag and wraps the
 * fallback, and allKeys() collects the results once. A key is absent from such walks until it is
 * added to that list by hand; the ScreenCapture keys, which belong to a second store, are not in
 * it.
 */
#include "vesk/core/PreferenceKeys.h"

namespace vesk {

QString toString(DefaultsType type)
{
    switch (type) {
    case DefaultsType::Bool: return QStringLiteral("Bool");
    case DefaultsType::Integer: return QStringLiteral("Integer");
    case DefaultsType::Double: return QStringLiteral("Double");
    case DefaultsType::Text: return QStringLiteral("Text");
    case DefaultsType::TextList: return QStringLiteral("TextList");
    case DefaultsType::Data: return QStringLiteral("Data");
    case DefaultsType::DataList: return QStringLiteral("DataList");
    }
    return {};
}

namespace Pref {

namespace {

KeyInfo info(const BoolKey& k) { return {k.name, DefaultsType::Bool, DefaultsValue(k.fallback)}; }
KeyInfo info(const IntKey& k) { return {k.name, DefaultsType::Integer, DefaultsValue(k.fallback)}; }
KeyInfo info(const DoubleKey& k) { return {k.name, DefaultsType::Double, DefaultsValue(k.fallback)}; }
KeyInfo info(const TextKey& k)
{
    // The length is passed along because a string view need not end in a null character.
    return {k.name, DefaultsType::Text, DefaultsValue(QString::fromUtf8(k.fallback.data(), qsizetype(k.fallback.size())))};
}
KeyInfo info(const TextListKey& k)
{
    // An empty fallback, as replyNoInlineApps has, yields an empty list and not an absent value.
    QStringList list;
    for (auto s : k.fallback)
        list << QString::fromUtf8(s.data(), qsizetype(s.size()));
    return {k.name, DefaultsType::TextList, DefaultsValue(list)};
}
// A data key has no fallback value at all, unlike a data list key, whose fallback is an empty
// list.
KeyInfo info(const DataKey& k) { return {k.name, DefaultsType::Data, std::nullopt}; }
KeyInfo info(const DataListKey& k) { return {k.name, DefaultsType::DataList, DefaultsValue(QList<QByteArray>{})}; }
// The final true marks the name as a prefix: a stored key is this text plus an identifier, as
// keyFor() builds it, so looking up the bare name would not find it.
KeyInfo info(const BoolPrefixKey& k) { return {k.prefix, DefaultsType::Bool, DefaultsValue(k.fallback), true}; }

} // namespace

std::span<const KeyInfo> allKeys()
{
    // Built on the first call and kept for the rest of the program, so the returned span stays
    // valid. The rows must not be added to later, as growth could move them.
    static const std::vector<KeyInfo> table = [] {
        std::vector<KeyInfo> t{
            info(displayScreen), info(displayActivate), info(displayReduceMotion), info(displayReduceTransparency),
            info(notchClickOpens), info(notchOpenOnHover),
            info(notchHaptics), info(notchShortcut), info(homeHiddenSections), info(homeLastPlayed),
            info(pillsDuration), info(pillsCopied), info(pillsBattery), info(pillsSound),
            info(messagesSuggestions), info(messagesCelebrations), info(replyNoInlineApps),
            info(focusQuietHours), info(focusQuietFrom), info(focusQuietTo), info(focusHideInFullScreen),
            info(clipboardIgnoredApps), info(notificationsEnabled), info(notificationsOnlyInVesk),
            info(notificationsHideMusicBanners), info(notificationsAskedAccessibility),
            info(volumeKeysReplaceOverlay), info(recordingIncludesVesk), info(nowPlayingSystemWide),
            info(webMediaOptIn), info(youtubeOptIn), info(automationAsked), info(floatingPlayerOrigin),
            info(fileTrayBookmarks), info(onboardingDone), info(onboardingTakeOverAsked),
            info(diagnosticsEnabled), info(watchdogLastRestart), info(settingsSidebarCollapsed),
            info(trialDynamicIsland)};
        // The floating player's origin has no default: the window takes its default place.
        for (auto& k : t)
            if (k.name == floatingPlayerOrigin.name)
                k.fallback.reset();
        return t;
    }();
    return table;
}

} // namespace Pref
} // namespace vesk
