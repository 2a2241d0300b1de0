#include "vesk/core/Activity.h"

namespace vesk {

QString toString(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::screenshot: return QStringLiteral("screenshot");
    case ActivityKind::timer: return QStringLiteral("timer");
    case ActivityKind::music: return QStringLiteral("music");
    case ActivityKind::download: return QStringLiteral("download");
    case ActivityKind::recording: return QStringLiteral("recording");
    case ActivityKind::battery: return QStringLiteral("battery");
    case ActivityKind::call: return QStringLiteral("call");
    case ActivityKind::notification: return QStringLiteral("notification");
    case ActivityKind::ai: return QStringLiteral("ai");
    case ActivityKind::fileTray: return QStringLiteral("fileTray");
    case ActivityKind::welcome: return QStringLiteral("welcome");
    }
    return {};
}

std::optional<ActivityKind> activityKindFromString(const QString& raw)
{
    for (ActivityKind kind : allActivityKinds)
        if (toString(kind) == raw)
            return kind;
    return std::nullopt;
}

QString toString(ActivityCategory category)
{
    switch (category) {
    case ActivityCategory::critical: return QStringLiteral("critical");
    case ActivityCategory::live: return QStringLiteral("live");
    case ActivityCategory::media: return QStringLiteral("media");
    case ActivityCategory::transient: return QStringLiteral("transient");
    case ActivityCategory::notification: return QStringLiteral("notification");
    case ActivityCategory::ambient: return QStringLiteral("ambient");
    }
    return {};
}

std::optional<ActivityCategory> activityCategoryFromString(const QString& raw)
{
    for (ActivityCategory category : allActivityCategories)
        if (toString(category) == raw)
            return category;
    return std::nullopt;
}

QString toString(EmergeBeat beat)
{
    switch (beat) {
    case EmergeBeat::signal: return QStringLiteral("signal");
    case EmergeBeat::neck: return QStringLiteral("neck");
    }
    return {};
}

QString toString(ActivityState::Case c)
{
    using C = ActivityState::Case;
    switch (c) {
    case C::emerging: return QStringLiteral("emerging");
    case C::idle: return QStringLiteral("idle");
    case C::visible: return QStringLiteral("visible");
    case C::interactive: return QStringLiteral("interactive");
    case C::returning: return QStringLiteral("returning");
    case C::active: return QStringLiteral("active");
    case C::completed: return QStringLiteral("completed");
    case C::dismissed: return QStringLiteral("dismissed");
    case C::expired: return QStringLiteral("expired");
    case C::missed: return QStringLiteral("missed");
    }
    return {};
}

QString toString(const ActivityState& state)
{
    if (const auto beat = state.beat())
        return QStringLiteral("emerging(vesk.EmergeBeat.%1)").arg(toString(*beat));
    return toString(state.kind());
}

QString toString(ActivityInteraction::Case c)
{
    switch (c) {
    case ActivityInteraction::Case::detail: return QStringLiteral("detail");
    case ActivityInteraction::Case::none: return QStringLiteral("none");
    case ActivityInteraction::Case::hovering: return QStringLiteral("hovering");
    }
    return {};
}

QString toString(const ActivityInteraction& interaction)
{
    if (const auto level = interaction.detailLevel())
        return QStringLiteral("detail(level: %1)").arg(*level);
    return toString(interaction.kind());
}

QString toString(ActivityActionItem::Role role)
{
    switch (role) {
    case ActivityActionItem::Role::primary: return QStringLiteral("primary");
    case ActivityActionItem::Role::secondary: return QStringLiteral("secondary");
    case ActivityActionItem::Role::destructive: return QStringLiteral("destructive");
    case ActivityActionItem::Role::dismiss: return QStringLiteral("dismiss");
    }
    return {};
}

QString toString(CallInfo::Phase::Case c)
{
    switch (c) {
    case CallInfo::Phase::Case::active: return QStringLiteral("active");
    case CallInfo::Phase::Case::ended: return QStringLiteral("ended");
    case CallInfo::Phase::Case::ringing: return QStringLiteral("ringing");
    }
    return {};
}

} // namespace vesk
