#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/ActivityController.h"
#include "vesk/core/ArchivedActivities.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace vesk {

// The single owner of every activity. Controllers hand it their Activity values; it steps each
// presented activity through its timed beats (signal, neck, visible, hold, returning) on the
// scheduler, decides at the end whether it rests, stays as missed or ends, and moves ended
// activities into a bounded history. The presenter and the home panel read its two published lists.
//
// Each activity's one pending step is held as its token (a scheduled-work handle): a new step, or
// clearing the token, withdraws the old one, and the manager's end withdraws them all. Main thread
// only.
//
// Every change is stored at once. With few live, each is announced at once as well; with many (a
// flood of notifications), the changes of one main-loop turn are announced together at its end,
// so what a change costs its observers does not grow with every other activity changed that turn.
class ActivityManager final {
public:
    using Step = std::function<void(ActivityManager&, const QString& id)>;

    // Without a scheduler the manager runs its steps on the main event loop.
    explicit ActivityManager(std::shared_ptr<Scheduler> scheduler = nullptr, Clock clock = systemClock());
    ActivityManager(const ActivityManager&) = delete;
    ActivityManager& operator=(const ActivityManager&) = delete;
    ~ActivityManager();

    // The manager's clock: the date every controller stamps its activities' updates with.
    QDateTime now() const { return m_now(); }
    // The clock itself, for work that may outlive the manager or run on another thread.
    const Clock& clock() const { return m_now; }

    // Expires when the manager is destroyed; deferred work of observers holds it weakly.
    std::weak_ptr<const void> lifetime() const { return m_alive; }

    // From this many live, announcements of the live list are gathered per main-loop turn.
    static constexpr qsizetype gatherFrom = 64;

    // The live activities in insertion order (an update replaces the entry in place).
    Published<QList<Activity>>& activities() { return m_activities; }
    const Published<QList<Activity>>& activities() const { return m_activities; }
    // Ended activities, newest first.
    Published<QList<Activity>>& history() { return m_history; }
    const Published<QList<Activity>>& history() const { return m_history; }

    // The entries of today that the last pruning pushed out of the history by its count cap, newest
    // first: the notification archive keeps them, so a busy day loses none.
    const Published<QList<Activity>>& pushedOut() const { return m_pushedOut; }

    // The kinds whose ended activities are kept for the day and offered in the earlier list:
    // notification, call, download, recording, screenshot, fileTray.
    static const std::set<ActivityKind>& earlierKinds();

    // The controller of each kind; registering nullptr removes it. A controller destroyed while
    // registered is treated as absent.
    void setController(ActivityKind kind, ActivityController* controller);
    ActivityController* controller(ActivityKind kind) const;
    // Sets `controller` for `kind` until the returned subscription ends; ending it clears the slot
    // only while it still holds that controller.
    [[nodiscard]] Subscription registerController(ActivityKind kind, ActivityController* controller);

    // The pointer is over the island as a whole. The island writes it only on a change; on true it
    // also clears the detail token, on false it calls scheduleIdleClose().
    bool islandHovering() const { return m_islandHovering; }
    void setIslandHovering(bool hovering) { m_islandHovering = hovering; }
    // The token of the one pending idle close; clearing it cancels that close.
    const ScheduledWork& detailToken() const { return m_detailToken; }
    void clearDetailToken() { m_detailToken.cancel(); }
    // Live activities reopened from the earlier list; they go straight back to history when their
    // detail closes.
    const QSet<QString>& fromEarlier() const { return m_fromEarlier; }

    // --- Lifecycle ---

    // The first live activity with this identifier.
    std::optional<Activity> activity(const QString& id) const;
    // Inserts or replaces in place without touching its beats; takes the identifier out of history.
    void upsert(const Activity& activity);
    // Inserts or replaces it and starts its beats from the beginning.
    void present(const Activity& activity, const ActivityLifecycle& lifecycle);
    // Runs the beats again (from the neck) for an activity resting as active; ignored otherwise.
    void reannounce(const QString& id, const ActivityLifecycle& lifecycle);
    // The pointer entered or left the activity's pill.
    void setHovering(const QString& id, bool hovering);
    void beginReturning(const QString& id);
    // The user pushed the pill away.
    void sendBack(const QString& id);
    void activate(const QString& id, bool resetInteraction);
    // Finished: shows its completion line and ends as expired after `delaySeconds`.
    void complete(const QString& id, const std::optional<ActivityCompletion>& completion, double delaySeconds);
    // Removes it from the live list and puts it, in `finalState`, at the front of the history.
    void end(const QString& id, ActivityState finalState);
    void expire(const QString& id);
    // At most 300 entries of the earlier kinds, all from today, and at most 20 of the others.
    void pruneHistory();

    // The step operations the beats are built from.
    void setState(const QString& id, ActivityState state);
    void scheduleStep(const QString& id, double delaySeconds, Step step);
    void settle(const QString& id);
    void finishBeats(const QString& id, const ActivityLifecycle& lifecycle);

    // --- Detail and history ---

    void openDetail(const QString& id, int level);
    void setDetailLevel(const QString& id, int level);
    // Closes the first interactive activity after 5 s without use when it is music and the pointer
    // is not over the island.
    void scheduleIdleClose();
    void closeDetail(const QString& id);
    // The card's back action.
    void leaveDetail(const QString& id);
    // The expanded island collapsed: closes every open detail.
    void collapseAll();
    // An action chosen on a live activity: a `dismiss` item ends it, anything else goes to the
    // controller of its kind.
    void perform(const QString& actionID, const QString& activityID);
    // Dismissed or expired history entries of the earlier kinds (except the live call's "call"),
    // newest created first.
    QList<Activity> earlierEntries() const;
    void reopenFromHistory(const QString& id);
    // Puts earlier entries back into the live list as missed; none means all of them.
    void restoreFromHistory(const std::optional<QSet<QString>>& ids = std::nullopt);
    void markSeen(const QStringList& ids);
    // Announces gathered changes of the live list now rather than at the end of the turn (nothing
    // when none wait).
    void announceGathered();
    // Once at launch, with what the notification archive read.
    void restoreArchive(const QList<Activity>& current, const QList<Activity>& earlier);
    void restoreArchive(const ArchivedActivities& archived) { restoreArchive(archived.current, archived.earlier); }

private:
    qsizetype indexOf(const QString& id) const;
    void rebuildIndex() const;
    // Applies `change` to the live list and stores it; announces it at once, or, with many live,
    // at the end of the turn.
    void changeLive(const std::function<void(QList<Activity>&)>& change);
    void announceStoredLive();
    // Applies `change` to the first live entry with `id` and publishes the list; false without one.
    bool modify(const QString& id, const std::function<void(Activity&)>& change);
    // Withdraws the activity's pending step.
    void clearToken(const QString& id);
    std::optional<ActivityLifecycle> lifecycle(const QString& id) const;

    Published<QList<Activity>> m_activities;
    Published<QList<Activity>> m_history;
    Published<QList<Activity>> m_pushedOut;
    std::shared_ptr<Scheduler> m_scheduler;
    Clock m_now;
    struct ControllerEntry {
        ActivityController* controller = nullptr;
        std::weak_ptr<const void> lifetime;
    };
    std::map<ActivityKind, ControllerEntry> m_controllers;
    QHash<QString, ActivityLifecycle> m_lifecycles;
    std::unordered_map<QString, ScheduledWork> m_tokens; // each activity's pending step
    ScheduledWork m_detailToken;
    bool m_islandHovering = false;
    QSet<QString> m_fromEarlier;
    // The first position of each identifier in a long live list; valid while no one else has
    // stored a list since it was built.
    mutable QHash<QString, qsizetype> m_index;
    mutable std::uint64_t m_indexStored = 0;
    mutable bool m_indexValid = false;
    ScheduledWork m_gathered; // the pending announcement of gathered changes
    // Expires with the manager; what observes it from outside holds it weakly (lifetime()).
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};

} // namespace vesk
