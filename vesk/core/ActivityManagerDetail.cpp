#include "vesk/core/ActivityManager.h"

#include "vesk/core/Trace.h"

#include <algorithm>

namespace vesk {

namespace {

// The music detail closes itself after this long without use.
constexpr double kIdleCloseSeconds = 5.0;

bool isEnded(const ActivityState& state)
{
    return state == ActivityState::dismissed || state == ActivityState::expired;
}

} // namespace

void ActivityManager::openDetail(const QString& id, int level)
{
    const auto taken = activity(id);
    if (!taken)
        return;
    const ActivityState& state = taken->state;
    if (state == ActivityState::idle || state == ActivityState::completed || isEnded(state))
        return;
    clearToken(id); // whatever beat or expiry was pending will not run
    modify(id, [&](Activity& a) {
        a.state = ActivityState::interactive;
        a.interaction = ActivityInteraction::detail(level);
        a.seen = true;
    });
    scheduleIdleClose();
}

void ActivityManager::setDetailLevel(const QString& id, int level)
{
    const auto taken = activity(id);
    if (!taken || taken->state != ActivityState::interactive)
        return;
    modify(id, [&](Activity& a) { a.interaction = ActivityInteraction::detail(level); });
    scheduleIdleClose();
}

void ActivityManager::scheduleIdleClose()
{
    m_detailToken.cancel();
    if (m_islandHovering)
        return;
    const auto& list = m_activities.value();
    const auto first = std::find_if(list.cbegin(), list.cend(),
                                    [](const Activity& a) { return a.state == ActivityState::interactive; });
    // Only the first open card is looked at, and only a music card closes by itself.
    if (first == list.cend() || first->kind != ActivityKind::music)
        return;
    m_detailToken = m_scheduler->schedule(kIdleCloseSeconds, [this, id = first->id] {
        const auto now = activity(id);
        if (!now || now->state != ActivityState::interactive)
            return;
        Trace::log([&] { return QStringLiteral("detail idle → close ") + id; });
        closeDetail(id);
    });
}

void ActivityManager::closeDetail(const QString& id)
{
    const auto taken = activity(id);
    if (!taken || taken->state != ActivityState::interactive)
        return;
    if (m_fromEarlier.contains(id) || taken->kind == ActivityKind::notification) {
        end(id, ActivityState::dismissed);
        return;
    }
    if (taken->kind == ActivityKind::screenshot) {
        leaveDetail(id);
        return;
    }
    if (const auto lc = lifecycle(id); lc && !lc->persists) {
        end(id, ActivityState::dismissed);
        return;
    }
    // A persisting lifecycle, or none (upserted, or back from history or the archive): it rests,
    // and its expiration counts from now.
    activate(id, true);
}

void ActivityManager::leaveDetail(const QString& id)
{
    const auto taken = activity(id);
    if (!taken || taken->state != ActivityState::interactive)
        return;
    if (m_fromEarlier.contains(id)) {
        end(id, ActivityState::dismissed);
        return;
    }
    if (taken->kind == ActivityKind::screenshot || taken->kind == ActivityKind::notification
        || taken->category == ActivityCategory::notification) {
        // Stays listed, seen, so the notch does not announce it again.
        clearToken(id);
        modify(id, [](Activity& a) {
            a.state = ActivityState::missed;
            a.interaction = ActivityInteraction::none;
            a.seen = true;
        });
        return;
    }
    closeDetail(id);
}

void ActivityManager::collapseAll()
{
    const QList<Activity> snapshot = m_activities.value();
    for (const Activity& a : snapshot)
        if (a.state == ActivityState::interactive)
            closeDetail(a.id);
}

void ActivityManager::perform(const QString& actionID, const QString& activityID)
{
    const auto taken = activity(activityID);
    if (!taken) {
        // A send the user already chose (a reply, a decline message) may land just after its card
        // closed and the activity ended: it still goes to the activity's controller, never lost.
        const QList<Activity>& history = m_history.value();
        const auto ended = std::find_if(history.crbegin(), history.crend(),
                                        [&](const Activity& a) { return a.id == activityID && isEnded(a.state); });
        if (ended == history.crend())
            return;
        if (ActivityController* c = controller(ended->kind))
            c->perform(actionID, *ended);
        return;
    }
    if (taken->state == ActivityState::interactive)
        scheduleIdleClose(); // any use of the card restarts its idle time
    const auto item = std::find_if(taken->actions.cbegin(), taken->actions.cend(),
                                   [&](const ActivityActionItem& i) { return i.id == actionID; });
    if (item != taken->actions.cend() && item->role == ActivityActionItem::Role::dismiss) {
        end(activityID, ActivityState::dismissed);
        return;
    }
    // Actions that are not among the items (verbs with an argument, say) go the same way.
    if (ActivityController* c = controller(taken->kind))
        c->perform(actionID, *taken);
}

QList<Activity> ActivityManager::earlierEntries() const
{
    QList<Activity> entries;
    const auto& kinds = earlierKinds();
    for (const Activity& a : m_history.value())
        if (isEnded(a.state) && kinds.count(a.kind) > 0 && a.id != QLatin1String("call"))
            entries.append(a);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Activity& a, const Activity& b) { return a.createdAt > b.createdAt; });
    return entries;
}

void ActivityManager::reopenFromHistory(const QString& id)
{
    QList<Activity> history = m_history.value();
    const auto it = std::find_if(history.begin(), history.end(),
                                 [&](const Activity& a) { return a.id == id && isEnded(a.state); });
    if (it == history.end())
        return;
    Activity reopened = *it;
    history.erase(it);
    m_history.set(std::move(history));

    reopened.state = ActivityState::interactive;
    reopened.interaction = ActivityInteraction::detail(0);
    reopened.seen = true;
    changeLive([&](QList<Activity>& list) { list.append(std::move(reopened)); });

    m_fromEarlier.insert(id);
    clearToken(id); // no lifecycle: closing it sends it back to history
    scheduleIdleClose();
}

void ActivityManager::restoreFromHistory(const std::optional<QSet<QString>>& ids)
{
    const auto& kinds = earlierKinds();
    const QList<Activity> snapshot = m_history.value();
    for (Activity entry : snapshot) {
        if (!isEnded(entry.state) || kinds.count(entry.kind) == 0 || (ids && !ids->contains(entry.id)))
            continue;
        entry.state = ActivityState::missed;
        entry.seen = true;
        entry.interaction = ActivityInteraction::none;
        upsert(entry);
    }
}

void ActivityManager::markSeen(const QStringList& ids)
{
    for (const QString& id : ids) {
        const auto taken = activity(id);
        if (taken && !taken->seen)
            modify(id, [](Activity& a) { a.seen = true; });
    }
}

void ActivityManager::restoreArchive(const QList<Activity>& current, const QList<Activity>& earlier)
{
    QList<Activity> added;
    QSet<QString> live;
    for (const Activity& l : m_activities.value())
        live.insert(l.id);
    for (const Activity& a : current)
        if (!live.contains(a.id)) {
            live.insert(a.id);
            added.append(a); // as archived: no beats, history untouched
        }
    if (!added.isEmpty())
        changeLive([&](QList<Activity>& list) { list.append(added); });

    // An identifier enters the history at most once: entries already there win, and of archived
    // duplicates only the first is taken, so the earlier list never shows one entry twice.
    QSet<QString> known;
    for (const Activity& h : m_history.value())
        known.insert(h.id);
    QList<Activity> collected;
    for (const Activity& e : earlier) {
        if (known.contains(e.id))
            continue;
        known.insert(e.id);
        collected.append(e);
    }
    if (!collected.isEmpty())
        m_history.set(m_history.value() + collected);

    pruneHistory();
}

} // namespace vesk
