#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/ArchivedActivities.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// The day's notifications and missed calls across a restart: "notifications.json" in the History
// folder, a JSON array of records whose dates are seconds since 2001-01-01 UTC. Only records created
// on the current day are written and read back.
namespace vesk::NotificationArchive {

inline constexpr auto fileName = "notifications.json";

// Writes the records of `current` (live, earlier false) then of `earlier` (history, earlier true).
void save(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now = QDateTime::currentDateTime());
// Live records come back as missed, earlier ones as dismissed. Records are decoded one by one: a
// malformed record is skipped, and a file that does not decode in full is moved aside as
// "notifications.json.corrupt-<UTC time>" so the next save cannot overwrite what it held.
ArchivedActivities load(const QDateTime& now = QDateTime::currentDateTime());

// A notification answered but not yet shown as an activity, in the form a saved one comes back in
// (a current one): saved among the current ones, so a crash loses nothing that was answered.
Activity unreadActivity(const QString& id, const std::optional<QString>& appName, const std::optional<QString>& bundleID,
                        const QString& title, const QString& body, const QDateTime& answeredAt);

// The file's bytes for the two lists (exposed for tests of the format).
QByteArray encode(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now);

} // namespace vesk::NotificationArchive
