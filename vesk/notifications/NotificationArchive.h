#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/ArchivedActivities.h"
#include "vesk/core/PrivateFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vesk {
class ReadGate;
}

// The day's notifications and missed calls across a restart: "notifications.json" in the History
// folder, a JSON array of records whose dates are seconds since 2001-01-01 UTC. Only records created
// on the current day are written and read back.
namespace vesk::NotificationArchive {

inline constexpr auto fileName = "notifications.json";
// The largest file read: a larger one, like one that is no regular file or no JSON array, is set
// aside at launch with a diagnostics line. A save never writes more: the records past it (the last
// of the earlier list) are left out, with a diagnostics line.
inline constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;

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
// "notifications.json.corrupt-<UTC time>" so the next save cannot overwrite what it held. With a
// gate, an abandoned load answers nothing and sets nothing aside from then on.
ArchivedActivities load(const QDateTime& now = QDateTime::currentDateTime(), ReadGate* gate = nullptr);

// The records the file holds, for saves made while its read is not taken in (given up at quit, or
// still running): such a save writes this run's records followed by the file's own, unread, so no
// save drops what the file held. Read (and kept) at the first such save, as the load reads it: a
// file the load would set aside is set aside here. Used on one thread at a time.
class StoredRecords final {
public:
    StoredRecords();
    ~StoredRecords();
    StoredRecords(const StoredRecords&) = delete;
    StoredRecords& operator=(const StoredRecords&) = delete;

    // Where the text between the stored array's brackets lies in the file as it was when first
    // asked for (kept open, so saves that replace it still copy from it); none when the file holds
    // no records. Copied into the new file by the kernel: a day's archive costs no memory here.
    std::optional<FileStretch> elements();

private:
    struct File;
    std::unique_ptr<File> m_file;
    bool m_taken = false;
};
// Writes this run's records followed by `stored`'s; with no records of this run, nothing (the
// file stays as it was).
void save(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread,
          StoredRecords& stored);

// The file's bytes (exposed for tests of the format).
QByteArray encode(const QList<Activity>& current, const QList<Activity>& earlier, const QDateTime& now, const QList<Unread>& unread = {});

} // namespace vesk::NotificationArchive
