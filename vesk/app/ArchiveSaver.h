#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/notifications/NotificationArchive.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <memory>

namespace vesk {

class ActivityManager;
class SerialQueue;

// Keeps the notification archive in step with the activity manager: whenever the live list or the
// history changes, the latest pair is saved one second after the last change (a change within the
// second restarts the wait), and never later than `maxWaitSeconds` after the first unsaved change,
// so a steady stream of changes (a flood) still reaches the disk every few seconds. flush() saves a
// waiting pair at once, so quitting inside that wait loses nothing. Entries of today that the
// history's cap pushed out are saved after the history's own, so the archive keeps the whole day.
// Notifications answered but not yet activities (setUnread) are saved with the current ones.
//
// The lists are taken on the main thread; with a writer queue the save itself (building and writing
// the file) runs there, and only the newest pair waiting is written when saves come faster.
class ArchiveSaver final {
public:
    using Unreads = QList<NotificationArchive::Unread>;
    using Save = std::function<void(const QList<Activity>& current, const QList<Activity>& earlier, const Unreads& unread)>;
    static constexpr double debounceSeconds = 1.0;
    static constexpr double maxWaitSeconds = 2.0;
    enum class Writes { here, onQueue };

    ArchiveSaver(ActivityManager& manager, Save save, std::shared_ptr<Scheduler> scheduler = nullptr, Writes writes = Writes::here);
    ~ArchiveSaver();
    ArchiveSaver(const ArchiveSaver&) = delete;
    ArchiveSaver& operator=(const ArchiveSaver&) = delete;

    // Saves a waiting pair and, with a writer queue, waits until it is written.
    void flush();
    bool hasPendingSave() const { return m_debounce.isPending(); }

    // What was answered and is not an activity yet: taken on the main thread at each save, and
    // made into the archive's records where the save runs.
    using Unread = std::function<Unreads()>;
    void setUnread(std::function<Unread()> takeUnread) { m_takeUnread = std::move(takeUnread); }
    // The save each pair is written with, chosen when its lists are taken (main thread): a pair
    // taken while the stored records are not yet taken in is written with them, one taken after
    // without. Unset: the save given at construction.
    void setSaveFor(std::function<Save()> choose) { m_chooseSave = std::move(choose); }
    // That list changed.
    void unreadChanged() { changed(); }

    // Live calls and notifications that are still showing or waiting (not idle, dismissed or
    // expired), in live-list order.
    static QList<Activity> currentEntries(const QList<Activity>& live);
    // History entries of any kind that ended dismissed or expired, in history order.
    static QList<Activity> earlierEntries(const QList<Activity>& history);

private:
    struct Lists;
    struct Writer;
    void changed();
    void saveNow();

    ActivityManager& m_manager;
    Save m_save;
    std::function<Unread()> m_takeUnread;
    std::function<Save()> m_chooseSave;
    std::shared_ptr<Scheduler> m_scheduler;
    QList<Activity> m_live;
    QList<Activity> m_history;
    QList<Activity> m_pushedOut; // oldest first, so each pruning only appends
    ScheduledWork m_debounce;
    ScheduledWork m_deadline; // armed by the first change after a save
    Subscription m_liveSubscription;
    Subscription m_historySubscription;
    Subscription m_pushedOutSubscription;
    std::shared_ptr<Writer> m_writer; // with a writer queue only
    std::unique_ptr<SerialQueue> m_writeQueue; // last: its jobs end before the rest goes
};

} // namespace vesk
