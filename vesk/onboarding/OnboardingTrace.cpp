/*
 * Turns permission and tour events into single lines of text and hands each to write. The
 * conversions at the top give every kind and status a fixed identifier, and the trace functions
 * put it behind a prefix naming the area, such as "permissions: " or "onboarding: ". Nothing is
 * stored between calls, so the order of the lines is simply the order in which the callers report.
 */
#include "vesk/onboarding/OnboardingTrace.h"

#include "vesk/core/Trace.h"

namespace vesk {

QString toString(PermissionKind kind)
{
    // These identifiers become part of the trace lines, so renaming one changes the trace output.
    // A value outside the enumerators gives an empty string.
    switch (kind) {
    case PermissionKind::accessibility: return QStringLiteral("accessibility");
    case PermissionKind::screenRecording: return QStringLiteral("screenRecording");
    case PermissionKind::contacts: return QStringLiteral("contacts");
    case PermissionKind::messages: return QStringLiteral("messages");
    }
    return {};
}

QString title(PermissionKind kind)
{
    // Wording with spaces and capitals, kept apart from toString so that a label can change
    // without altering the trace.
    switch (kind) {
    case PermissionKind::accessibility: return QStringLiteral("Accessibility");
    case PermissionKind::screenRecording: return QStringLiteral("Screen Recording");
    case PermissionKind::contacts: return QStringLiteral("Contacts");
    case PermissionKind::messages: return QStringLiteral("Messages");
    }
    return {};
}

QString toString(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::granted: return QStringLiteral("granted");
    case PermissionStatus::notYet: return QStringLiteral("notYet");
    case PermissionStatus::denied: return QStringLiteral("denied");
    case PermissionStatus::whenUsed: return QStringLiteral("whenUsed");
    }
    return {};
}

namespace Trace {

void permissionChanged(PermissionKind kind, const std::map<PermissionKind, PermissionStatus>& status)
{
    // Everything except granted is reported as "left": notYet, denied, whenUsed and a kind absent
    // from the map. With contacts denied the line reads "permissions: contacts left".
    const auto entry = status.find(kind);
    const bool granted = entry != status.end() && entry->second == PermissionStatus::granted;
    write(QStringLiteral("permissions: ") + toString(kind) + (granted ? QStringLiteral(" granted") : QStringLiteral(" left")));
}

void permissionHelperShown(PermissionKind kind)
{
    write(QStringLiteral("permissions: helper beside System Settings (") + toString(kind) + QLatin1Char(')'));
}

void permissionAllow(PermissionKind kind) { write(QStringLiteral("permissions: allow ") + toString(kind)); }

void onboardingStart(const QString& step) { write(QStringLiteral("onboarding: start at ") + step); }
void onboardingStep(const QString& step) { write(QStringLiteral("onboarding: step ") + step); }
void onboardingPractised(const QString& gesture) { write(QStringLiteral("onboarding: practised ") + gesture); }
void onboardingTakeOver(const QString& chosen) { write(QStringLiteral("onboarding: take over ") + chosen); }
void onboardingDone(const QString& step) { write(QStringLiteral("onboarding: done at ") + step); }
void onboardingCardAtRest(const QString& step) { write(QStringLiteral("onboarding: card at rest (") + step + QLatin1Char(')')); }
void onboardingMouseTried(const QString& step)
{
    write(QStringLiteral("onboarding: mouse at ") + step + QStringLiteral(" (the swipe needs a touchpad)"));
}

void screenshotPreview(bool hidden)
{
    write(QStringLiteral("screenshot preview: ") + (hidden ? QStringLiteral("hidden") : QStringLiteral("shown")));
}

} // namespace Trace
} // namespace vesk
