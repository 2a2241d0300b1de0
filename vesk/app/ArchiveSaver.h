#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <memory>

namespace vesk {

class ActivityManager;

// Keeps the notification archive in step with the activity manager: whenever the live list or the
// history changes, the latest pair is saved one second after the last change (a change within the
// second restarts the wait), and never later than `maxWaitSeconds` after the first unsaved change,
// so a steady stream of changes still reaches the disk. flush() saves a waiting pair at once, so
// quitting inside that wait loses nothing. Entries of today that the history's cap pushed out are
// saved after the history's own, so the archive keeps the whole day.
class ArchiveSaver final {
public:
    using Save = std::function<void(const QList<Activity>& current, const QList<Activity>& earlier)>;
    static constexpr double debounceSeconds = 1.0;
    static constexpr double maxWaitSeconds = 5.0;

    ArchiveSaver(ActivityManager& manager, Save save, std::shared_ptr<Scheduler> scheduler = nullptr);
    ~ArchiveSaver();
    ArchiveSaver(const ArchiveSaver&) = delete;
    ArchiveSaver& operator=(const ArchiveSaver&) = delete;

    void flush();
    bool hasPendingSave() const { return m_debounce.isPending(); }

    // Live calls and notifications that are still showing or waiting (not idle, dismissed or
    // expired), in live-list order.
    static QList<Activity> currentEntries(const QList<Activity>& live);
    // History entries of any kind that ended dismissed or expired, in history order.
    static QList<Activity> earlierEntries(const QList<Activity>& history);

private:
    void changed();
    void saveNow();

    Save m_save;
    std::shared_ptr<Scheduler> m_scheduler;
    QList<Activity> m_live;
    QList<Activity> m_history;
    QList<Activity> m_pushedOut; // oldest first, so each pruning only appends
    ScheduledWork m_debounce;
    ScheduledWork m_deadline; // armed by the first change after a save
    Subscription m_liveSubscription;
    Subscription m_historySubscription;
    Subscription m_pushedOutSubscription;
};

} // namespace vesk
