#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/SystemEvent.h"
#include "vesk/platform/FileEvents.h"

#include <QFileInfo>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vesk {

// Follows the partial files browsers write in the download folder and reports their growth, then
// whether each finished (under which name) or was cancelled. Every call, its timed work and its
// reports run on its queue (a folder can hold many thousands of entries, so never the main
// thread); folder changes reach it through `toQueue`.
class DownloadWatcher {
public:
    using Emit = std::function<void(const SystemEvent&)>;
    // Hands work from the file-events thread to the watcher's queue.
    using ToQueue = std::function<void(std::function<void()>)>;
    // A folder entry's creation date (invalid when unreadable); tests pin dates through it.
    using CreationDate = std::function<QDateTime(const QFileInfo&)>;

    DownloadWatcher(QString folder, Emit sink, Scheduler& queue, Clock now,
                    CreationDate created = birthOrChangeTime);
    ~DownloadWatcher();
    DownloadWatcher(const DownloadWatcher&) = delete;
    DownloadWatcher& operator=(const DownloadWatcher&) = delete;

    // Watches the folder, then reports the downloads already under way. Without a watch (the
    // folder cannot be watched) it stays silent.
    void start(FileEvents& events, ToQueue toQueue);
    // Stops watching and polling; vanish checks already scheduled are dropped with the watcher.
    void stop();

    // One delivery of folder changes: evidence of renames and removals is kept, then the folder is
    // read again unless a later delivery is already queued (that one reads it).
    void handleChanges(const QList<FolderChange>& changes, bool listAgain = true);
    void rescan();

    const QString& folder() const { return m_folder; }
    const QHash<QString, DownloadInfo>& active() const { return m_active; }

    // Whether a folder entry's name is one a browser writes while downloading.
    static bool isPartialName(const QString& name);
    // The name shown for a partial entry's base name ("Unconfirmed …" becomes "Download").
    static QString displayName(const QString& baseName);
    static QDateTime birthOrChangeTime(const QFileInfo& info);

private:
    // What the folder's events said about an entry before it vanished.
    struct Evidence {
        std::optional<QString> renamedTo; // full path of the new name
        bool removed = false;
    };
    struct Found {
        QFileInfo entry;
        bool guessed = false;
    };
    // An entry gone from the folder, decided on 1.5 s later.
    struct Vanished {
        DownloadInfo record;
        Evidence evidence;
        ScheduledWork check;
    };
    // Where the folder's events about a tracked path go: the live entry's, else that of the path's
    // latest vanish still pending (the event may come after a listing already missed the entry).
    Evidence* evidenceFor(const QString& path);
    void forgetRenames(const QString& path);
    void schedulePoll();
    void checkVanished(DownloadInfo record, Evidence evidence);
    void finish(DownloadInfo record, const QFileInfo& found, bool guessed);
    std::optional<Found> findFinishedFile(const DownloadInfo& record, bool removed) const;

    QString m_folder;
    Emit m_emit;
    Scheduler& m_queue;
    Clock m_now;
    CreationDate m_created;
    std::unique_ptr<FolderWatch> m_watch;
    QHash<QString, DownloadInfo> m_active;
    QHash<QString, Evidence> m_evidence;  // by tracked path
    QHash<quint32, QString> m_movedFrom;  // tracked path by rename cookie, until its other half or check
    ScheduledWork m_poll;
    std::map<quint64, Vanished> m_vanished; // by check number, in vanishing order
    quint64 m_nextCheck = 0;
    // Deliveries queued and not yet handled: only the last of a backlog lists the folder again, so a
    // folder slower to list than changes arrive never builds a queue of listings.
    std::atomic<int> m_queuedDeliveries{0};
};

} // namespace vesk
