#pragma once

#include <QString>

namespace vesk {

// This application's permission to drive another application with Apple events.
enum class AutomationStatus { granted, notDetermined, denied, notRunning };

inline QString toString(AutomationStatus status)
{
    switch (status) {
    case AutomationStatus::granted: return QStringLiteral("granted");
    case AutomationStatus::notDetermined: return QStringLiteral("notDetermined");
    case AutomationStatus::denied: return QStringLiteral("denied");
    case AutomationStatus::notRunning: return QStringLiteral("notRunning");
    }
    return {};
}

// The system's Automation permission query toward one target application.
class AutomationPermissions {
public:
    virtual ~AutomationPermissions() = default;

    // Asks whether this application may send Apple events to the application `bundleID`. With
    // `ask`, the system may show its consent prompt, and the call then lasts as long as the prompt
    // is open. Blocking and possibly never returning: callers run it on a thread of its own.
    // Must be safe to call from any thread, concurrently.
    virtual AutomationStatus determine(const QString& bundleID, bool ask) = 0;

    // Why Apple-event automation cannot work on this system at all; empty when it can. Providers
    // built on automation report themselves unavailable with this reason.
    virtual QString unavailableReason() const = 0;
};

} // namespace vesk
