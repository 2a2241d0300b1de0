#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Capability.h"
#include "vesk/core/Trace.h"
#include "vesk/platform/DisplayServer.h"

#include <QList>
#include <QStringList>

namespace vesk {
class CapabilityRegistry;
}

// Named trace events of the application shell.
namespace vesk::Trace {

// "another vesk is running (<paths, "?" for an unknown one>) — quitting"; also on standard error
// when the trace is not echoed there.
void anotherInstanceRunning(const QStringList& executablePaths);
// "single instance: waiting for the copy holding the lock (pid <pid, 0 when unknown>)"
void waitingForLock(qint64 pid);
void launched(const QString& bundleIdentifier, const QString& versionText);
// "main loop: a turn took <whole milliseconds> ms" (the longest of a watchdog cycle, when long)
void longMainLoopTurn(double seconds);
// "display: <Qt platform>", then " on a Wayland session" in one
void display(const QString& platform, DisplayServer::Session session);
// "notifications: restored <current> + <earlier> earlier"
void notificationsRestored(const QList<Activity>& current, const QList<Activity>& earlier);
// "capability <raw>: <status> via <provider or ->"
void capabilityState(Capability capability, const CapabilityRegistry& registry);
// "capability <raw>: unavailable (<reason>)"
void capabilityUnavailable(Capability capability, const CapabilityRegistry& registry);
// "activities → id:state, …"; beyond `activitiesNamedAtMost` entries, "… <n> before, " and the
// newest that many.
inline constexpr qsizetype activitiesNamedAtMost = 100;
void activities(const QList<Activity>& live);
// "activity list → id, …": the activity list's identifiers as listed (newest first); beyond
// `activitiesNamedAtMost`, the first that many and ", … <n> after".
void activityList(const QStringList& listed);

} // namespace vesk::Trace
