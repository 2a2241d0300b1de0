#include "vesk/core/ActivityManager.h"

namespace vesk {

namespace {

constexpr int kMaxEarlierKindEntries = 300;
constexpr int kMaxOtherEntries = 20;

} // namespace

ActivityManager::ActivityManager(std::shared_ptr<Scheduler> scheduler, Clock clock)
    : m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainQueueScheduler>())
    , m_now(clock ? std::move(clock) : systemClock())
{
}

ActivityManager::~ActivityManager() = default;

const std::set<ActivityKind>& ActivityManager::earlierKinds()
{
    static const std::set<ActivityKind> kinds{ActivityKind::notification, ActivityKind::call,
                                              ActivityKind::download,     ActivityKind::recording,
                                              ActivityKind::screenshot,   ActivityKind::fileTray};
    return kinds;
}

void ActivityManager::setController(ActivityKind kind, ActivityController* controller)
{
    if (!controller) {
        m_controllers.erase(kind);
        return;
    }
    m_controllers[kind] = ControllerEntry{controller, controller->lifetime()};
}

Subscription ActivityManager::registerController(ActivityKind kind, ActivityController* controller)
{
    setController(kind, controller);
    return Subscription([this, kind, controller] {
        if (this->controller(kind) == controller)
            setController(kind, nullptr);
    });
}

ActivityController* ActivityManager::controller(ActivityKind kind) const
{
    const auto it = m_controllers.find(kind);
    if (it == m_controllers.end() || it->second.lifetime.expired())
        return nullptr;
    return it->second.controller;
}

// --- Helpers ---

qsizetype ActivityManager::indexOf(const QString& id) const
{
    const auto& list = m_activities.value();
    if (list.size() < gatherFrom) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return i;
        return -1;
    }
    if (!m_indexValid || m_indexStored != m_activities.storedCount())
        rebuildIndex();
    const auto it = m_index.constFind(id);
    if (it == m_index.cend())
        return -1;
    if (*it < list.size() && list[*it].id == id)
        return *it;
    rebuildIndex();
    return m_index.value(id, -1);
}

void ActivityManager::rebuildIndex() const
{
    const auto& list = m_activities.value();
    m_index.clear();
    m_index.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        m_index.insert(list[i].id, std::min(i, m_index.value(list[i].id, i)));
    m_indexStored = m_activities.storedCount();
    m_indexValid = true;
}

void ActivityManager::changeLive(const std::function<void(QList<Activity>&)>& change)
{
    if (!m_gathered.isPending() && m_activities.value().size() < gatherFrom) {
        QList<Activity> list = m_activities.value();
        change(list);
        if (list.size() < gatherFrom) {
            m_activities.set(std::move(list));
            return;
        }
        m_activities.changeQuietly([&](QList<Activity>& stored) { stored = std::move(list); });
        m_indexValid = false;
    } else {
        const qsizetype before = m_activities.value().size();
        m_activities.changeQuietly(change);
        const auto& list = m_activities.value();
        // Updates keep every position; an insertion appends; anything else is indexed anew.
        if (list.size() == before + 1 && m_indexValid && !m_index.contains(list.constLast().id))
            m_index.insert(list.constLast().id, list.size() - 1);
        else if (list.size() != before)
            m_indexValid = false;
    }
    if (!m_gathered.isPending())
        m_gathered = m_scheduler->schedule(0, [this] { announceStoredLive(); });
}

void ActivityManager::announceGathered()
{
    if (!m_gathered.isPending())
        return;
    m_gathered.cancel();
    announceStoredLive();
}

void ActivityManager::announceStoredLive()
{
    const auto& list = m_activities.value();
    const Activity* data = list.constData();
    const qsizetype size = list.size();
    const bool indexed = m_indexValid && m_indexStored == m_activities.storedCount();
    m_activities.announceStored();
    // The same list stored again (no observer stored another meanwhile): the index still holds.
    if (indexed && m_activities.value().constData() == data && m_activities.value().size() == size)
        m_indexStored = m_activities.storedCount();
}

bool ActivityManager::modify(const QString& id, const std::function<void(Activity&)>& change)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    changeLive([&](QList<Activity>& list) { change(list[index]); });
    return true;
}

void ActivityManager::clearToken(const QString& id)
{
    m_tokens.erase(id);
}

std::optional<ActivityLifecycle> ActivityManager::lifecycle(const QString& id) const
{
    const auto it = m_lifecycles.constFind(id);
    if (it == m_lifecycles.constEnd())
        return std::nullopt;
    return *it;
}

// --- Lifecycle ---

std::optional<Activity> ActivityManager::activity(const QString& id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_activities.value()[index];
}

void ActivityManager::upsert(const Activity& activity)
{
    // History first, then the live list: an observer of the live list never sees the identifier
    // in both.
    QList<Activity> history = m_history.value();
    if (history.removeIf([&](const Activity& a) { return a.id == activity.id; }) > 0)
        m_history.set(std::move(history));

    const qsizetype index = indexOf(activity.id);
    changeLive([&](QList<Activity>& list) {
        if (index >= 0)
            list[index] = activity;
        else
            list.append(activity);
    });
}

void ActivityManager::present(const Activity& activity, const ActivityLifecycle& lifecycle)
{
    Activity copy = activity;
    copy.updatedAt = m_now();
    copy.interaction = ActivityInteraction::none;
    copy.seen = false;
    m_lifecycles.insert(copy.id, lifecycle);

    if (lifecycle.signal > 0) {
        copy.state = ActivityState::emerging(EmergeBeat::signal);
        upsert(copy);
        scheduleStep(copy.id, lifecycle.signal, [](ActivityManager& manager, const QString& id) {
            manager.setState(id, ActivityState::emerging(EmergeBeat::neck));
            manager.settle(id);
        });
    } else {
        copy.state = ActivityState::emerging(EmergeBeat::neck);
        upsert(copy);
        settle(copy.id);
    }
}

void ActivityManager::settle(const QString& id)
{
    const auto lc = lifecycle(id);
    if (!lc)
        return;
    // The visible step carries the lifecycle as it is now; a later re-announce stores a new one and
    // supersedes this step anyway.
    scheduleStep(id, lc->emerge, [carried = *lc](ActivityManager& manager, const QString& stepID) {
        manager.modify(stepID, [](Activity& a) {
            a.state = ActivityState::visible;
            a.seen = true;
        });
        const auto now = manager.activity(stepID);
        if (now && now->interaction == ActivityInteraction::hovering) {
            // Stays visible with nothing pending until the pointer leaves.
            manager.clearToken(stepID);
            return;
        }
        manager.scheduleStep(stepID, carried.hold,
                             [](ActivityManager& m, const QString& i) { m.beginReturning(i); });
    });
}

void ActivityManager::beginReturning(const QString& id)
{
    const auto lc = lifecycle(id);
    if (!lc)
        return;
    setState(id, ActivityState::returning);
    scheduleStep(id, lc->returnDuration, [carried = *lc](ActivityManager& manager, const QString& stepID) {
        manager.finishBeats(stepID, carried);
    });
}

void ActivityManager::finishBeats(const QString& id, const ActivityLifecycle& lifecycle)
{
    if (lifecycle.endsMissed) {
        const auto now = activity(id);
        const bool hovered = now && now->interaction == ActivityInteraction::hovering;
        if (!hovered) {
            // Left in the live list for the user to find; nothing stays pending.
            clearToken(id);
            modify(id, [](Activity& a) {
                a.state = ActivityState::missed;
                a.seen = false;
            });
            return;
        }
        // The user is looking at it, so it was not missed.
    }
    if (lifecycle.persists)
        activate(id, false);
    else
        end(id, ActivityState::expired);
}

void ActivityManager::activate(const QString& id, bool resetInteraction)
{
    const auto taken = activity(id);
    if (!taken)
        return;
    modify(id, [&](Activity& a) {
        a.state = ActivityState::active;
        a.reannouncing = false;
        if (resetInteraction)
            a.interaction = ActivityInteraction::none;
    });
    if (const auto seconds = taken->expiration.seconds())
        scheduleStep(id, *seconds, [](ActivityManager& m, const QString& i) { m.expire(i); });
    else
        clearToken(id);
}

void ActivityManager::setHovering(const QString& id, bool hovering)
{
    const auto taken = activity(id);
    if (!taken || taken->interaction.isDetail())
        return; // an open detail card is not affected by hovering
    modify(id, [&](Activity& a) {
        a.interaction = hovering ? ActivityInteraction::hovering : ActivityInteraction::none;
    });
    const auto lc = lifecycle(id);
    if (taken->state != ActivityState::visible || !lc)
        return; // the pending step runs on; the visible step and finishBeats look at the hover later
    if (hovering)
        clearToken(id); // holds the pill: cancels the pending return
    else
        scheduleStep(id, lc->hold, [](ActivityManager& m, const QString& i) { m.beginReturning(i); });
}

void ActivityManager::sendBack(const QString& id)
{
    const auto taken = activity(id);
    if (!taken)
        return;
    switch (taken->state.kind()) {
    case ActivityState::Case::emerging:
    case ActivityState::Case::visible:
        beginReturning(id);
        break;
    case ActivityState::Case::completed:
        end(id, ActivityState::dismissed);
        break;
    default:
        break;
    }
}

void ActivityManager::reannounce(const QString& id, const ActivityLifecycle& lifecycle)
{
    const auto taken = activity(id);
    if (!taken || taken->state != ActivityState::active)
        return;
    m_lifecycles.insert(id, lifecycle);
    modify(id, [&](Activity& a) {
        a.reannouncing = true;
        a.state = ActivityState::emerging(EmergeBeat::neck);
        a.updatedAt = m_now();
    });
    settle(id);
}

void ActivityManager::complete(const QString& id, const std::optional<ActivityCompletion>& completion,
                               double delaySeconds)
{
    if (indexOf(id) < 0)
        return;
    modify(id, [&](Activity& a) {
        a.state = ActivityState::completed;
        a.interaction = ActivityInteraction::none;
        a.completion = completion;
        a.updatedAt = m_now();
        a.completedAt = m_now();
    });
    scheduleStep(id, delaySeconds, [](ActivityManager& m, const QString& i) { m.expire(i); });
}

void ActivityManager::end(const QString& id, ActivityState finalState)
{
    const auto taken = activity(id);
    if (!taken)
        return;
    m_fromEarlier.remove(id);
    m_tokens.erase(id);
    m_lifecycles.remove(id);

    Activity copy = *taken;
    copy.state = finalState;
    copy.interaction = ActivityInteraction::none;
    copy.updatedAt = m_now();

    changeLive([&](QList<Activity>& list) { list.removeIf([&](const Activity& a) { return a.id == id; }); });

    QList<Activity> history = m_history.value();
    history.prepend(std::move(copy));
    m_history.set(std::move(history));

    pruneHistory();
}

void ActivityManager::expire(const QString& id)
{
    end(id, ActivityState::expired);
}

void ActivityManager::pruneHistory()
{
    const QDate today = m_now().toLocalTime().date();
    const auto& earlier = earlierKinds();
    int earlierCount = 0;
    int otherCount = 0;
    QList<Activity> kept;
    QList<Activity> pushedOut;
    const QList<Activity>& history = m_history.value();
    for (const Activity& entry : history) {
        if (earlier.count(entry.kind) > 0) {
            ++earlierCount;
            // Entries of an earlier day still count toward the 300.
            const bool ofToday = entry.updatedAt.toLocalTime().date() == today;
            if (earlierCount <= kMaxEarlierKindEntries && ofToday)
                kept.append(entry);
            else if (ofToday)
                pushedOut.append(entry);
        } else {
            ++otherCount;
            if (otherCount <= kMaxOtherEntries)
                kept.append(entry);
        }
    }
    if (kept.size() != history.size())
        m_history.set(std::move(kept));
    if (!pushedOut.isEmpty())
        m_pushedOut.set(std::move(pushedOut));
}

void ActivityManager::setState(const QString& id, ActivityState state)
{
    modify(id, [&](Activity& a) { a.state = state; });
}

void ActivityManager::scheduleStep(const QString& id, double delaySeconds, Step step)
{
    m_tokens[id] = m_scheduler->schedule(delaySeconds, [this, id, step = std::move(step)] {
        if (indexOf(id) >= 0)
            step(*this, id);
    });
}

} // namespace vesk
