#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vesk {

// Which kind of activity; selects the controller that handles its actions. Raw values are the
// case names.
enum class ActivityKind { screenshot, timer, music, download, recording, battery, call, notification, ai, fileTray, welcome };

inline constexpr std::array<ActivityKind, 11> allActivityKinds{
    ActivityKind::screenshot, ActivityKind::timer,        ActivityKind::music, ActivityKind::download,
    ActivityKind::recording,  ActivityKind::battery,      ActivityKind::call,  ActivityKind::notification,
    ActivityKind::ai,         ActivityKind::fileTray,     ActivityKind::welcome};

QString toString(ActivityKind kind);
std::optional<ActivityKind> activityKindFromString(const QString& raw); // exact, case-sensitive
inline size_t qHash(ActivityKind kind, size_t seed = 0) noexcept { return ::qHash(int(kind), seed); }

// How urgent an activity is. Ordered by rank, not by declaration: transient and notification share
// rank 3, so they are unequal values of which neither comes before the other.
enum class ActivityCategory { critical, live, media, transient, notification, ambient };

inline constexpr std::array<ActivityCategory, 6> allActivityCategories{
    ActivityCategory::critical,  ActivityCategory::live,         ActivityCategory::media,
    ActivityCategory::transient, ActivityCategory::notification, ActivityCategory::ambient};

constexpr int rank(ActivityCategory category)
{
    switch (category) {
    case ActivityCategory::critical: return 0;
    case ActivityCategory::live: return 1;
    case ActivityCategory::media: return 2;
    case ActivityCategory::transient: return 3;
    case ActivityCategory::notification: return 3;
    case ActivityCategory::ambient: return 4;
    }
    return 4;
}

// These replace the built-in comparisons of the enumeration (equality stays by value).
constexpr bool operator<(ActivityCategory a, ActivityCategory b) { return rank(a) < rank(b); }
constexpr bool operator<=(ActivityCategory a, ActivityCategory b) { return rank(a) <= rank(b); }
constexpr bool operator>(ActivityCategory a, ActivityCategory b) { return rank(a) > rank(b); }
constexpr bool operator>=(ActivityCategory a, ActivityCategory b) { return rank(a) >= rank(b); }

QString toString(ActivityCategory category);
std::optional<ActivityCategory> activityCategoryFromString(const QString& raw); // exact, case-sensitive
inline size_t qHash(ActivityCategory category, size_t seed = 0) noexcept { return ::qHash(int(category), seed); }

} // namespace vesk
