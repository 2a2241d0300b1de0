/*
 * Gives pill and head-up display enums their fixed names and turns raw numbers back into tiers.
 * The switches have no default, so a compiler can warn when a new enumerator lacks a name.
 */
#include "vesk/core/Pill.h"

namespace vesk {

QString toString(Tier tier)
{
    switch (tier) {
    case Tier::critical: return QStringLiteral("critical");
    case Tier::live: return QStringLiteral("live");
    case Tier::media: return QStringLiteral("media");
    case Tier::transient: return QStringLiteral("transient");
    case Tier::ambient: return QStringLiteral("ambient");
    }
    return {};
}

std::optional<Tier> tierFromRawValue(int rawValue)
{
    // The range is checked first because the cast would accept other numbers too: 3 gives media,
    // while 0 and 6 give none. This relies on the tiers running from critical to ambient without
    // gaps.
    if (rawValue < int(Tier::critical) || rawValue > int(Tier::ambient))
        return std::nullopt;
    return Tier(rawValue);
}

QString toString(Tint tint)
{
    switch (tint) {
    case Tint::neutral: return QStringLiteral("neutral");
    case Tint::green: return QStringLiteral("green");
    case Tint::red: return QStringLiteral("red");
    case Tint::amber: return QStringLiteral("amber");
    case Tint::orange: return QStringLiteral("orange");
    case Tint::indigo: return QStringLiteral("indigo");
    case Tint::blue: return QStringLiteral("blue");
    }
    return {};
}

QString toString(HUDPresentation::Kind kind)
{
    switch (kind) {
    case HUDPresentation::Kind::volume: return QStringLiteral("volume");
    case HUDPresentation::Kind::brightness: return QStringLiteral("brightness");
    case HUDPresentation::Kind::copied: return QStringLiteral("copied");
    }
    return {};
}

} // namespace vesk
