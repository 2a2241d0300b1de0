#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/ArchivedActivities.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The day's notifications and missed calls across a restart: "notifications.json" in the History
// folder, a JSON array of records whose dates are seconds since 2001-01-01 UTC. Only records created
// on the current day are written and read back.
namespace vesk::NotificationArchive {

inline constexpr auto fileName = "notifications.json";

// A notification answered but not yet an activity: saved among the current ones (it comes back as
// a missed one, dated when it was answered), so a crash loses nothing that was answered.
struct Unread {
    QString id;
    std::optional<QString> appName, bundleID;
    QString title, body;
    QDateTime answeredAt;
};

// Writes the records of `current` (live, earlier false), of `unread` (earlier false), then of
// `earlier` (history, earlier true).
void save(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now = QDateTime::currentDateTime(),
          const QList<Unread>& unread = {});
// Live records come back as missed, earlier ones as dismissed. Records are decoded one by one: a
// malformed record is skipped, and a file that does not decode in full is moved aside as
// "notifications.json.corrupt-<UTC time>" so the next save cannot overwrite what it held.
ArchivedActivities load(const QDateTime& now = QDateTime::currentDateTime());

// The file's bytes (exposed for tests of the format).
QByteArray encode(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread = {});

} // namespace vesk::NotificationArchive
