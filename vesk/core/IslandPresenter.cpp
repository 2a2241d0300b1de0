#include "vesk/core/IslandPresenter.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/MainThread.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vesk {

namespace {

std::atomic<bool> g_quietOrFullScreen{false};

using StateCase = ActivityState::Case;

// Not yet presented, or already ended.
bool isGone(const Activity& a)
{
    return a.state.is(StateCase::idle) || a.state.is(StateCase::dismissed) || a.state.is(StateCase::expired);
}

bool isLiveCall(const Activity& a)
{
    return a.kind == ActivityKind::call && a.category == ActivityCategory::critical && !isGone(a)
        && !a.state.is(StateCase::completed);
}

bool isPillCandidate(const Activity& a)
{
    if (a.state == ActivityState::emerging(EmergeBeat::neck))
        return true;
    if (a.state.is(StateCase::visible) || a.state.is(StateCase::returning))
        return true;
    return a.state.is(StateCase::completed) && a.completion.has_value();
}

bool isNotificationListKind(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::notification:
    case ActivityKind::call:
    case ActivityKind::download:
    case ActivityKind::recording:
    case ActivityKind::fileTray:
    case ActivityKind::screenshot:
        return true;
    default:
        return false;
    }
}

// The live call's fixed identifier; ended or missed calls have identifiers of their own.
const QString liveCallID = QStringLiteral("call");

} // namespace

bool quietOrFullScreen()
{
    return g_quietOrFullScreen.load();
}

ActivityPresenter::ActivityPresenter(ActivityManager& manager, EventEngine& engine, HomeModel* home, DropModel* drop,
                                     std::shared_ptr<Scheduler> scheduler)
    : m_manager(manager)
    , m_managerLifetime(manager.lifetime())
    , m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainQueueScheduler>())
{
    // Each source announces a change before storing it, so every subscription keeps its own copy of
    // the announced value instead of reading the source. The subscriptions end with the presenter.
    if (drop) {
        m_subscriptions.push_back(drop->phase().subscribe([this](const DropModel::Phase& phase) {
            m_dropPhase = phase;
            recompute();
        }));
    }
    if (home) {
        m_subscriptions.push_back(home->isOpen().subscribe([this](const bool& open) {
            m_homeOpen = open;
            recompute();
        }));
        m_subscriptions.push_back(home->tab().subscribe([this](const HomeTab& tab) {
            m_homeTab = tab;
            recompute();
        }));
    }
    m_subscriptions.push_back(manager.activities().subscribe([this](const QList<Activity>& list) {
        m_activities = list;
        if (list.size() >= floodFrom) {
            if (!m_floodRebuild.isPending())
                m_floodRebuild = m_scheduler->schedule(floodRebuildSeconds, [this] { recompute(); });
            return;
        }
        m_floodRebuild.cancel();
        recompute();
    }));
    // The earlier list is read back from the manager's stored history, which holds the new value
    // only after the announcement: look one main-loop turn later.
    m_subscriptions.push_back(manager.history().subscribe([this](const QList<Activity>&) {
        m_earlierRead = nextTurn([this] { updateEarlier(); });
    }));
    m_subscriptions.push_back(engine.hud().subscribe([this](const std::optional<HUDPresentation>& hud) {
        m_hud = hud;
        recompute();
    }));
    m_subscriptions.push_back(engine.pill().subscribe(
        [this](const std::optional<PillPresentation>& pill) { handOffLegacyPill(pill); }));
}

ActivityPresenter::~ActivityPresenter() = default;

void ActivityPresenter::setQuiet(bool quiet)
{
    if (m_quiet.value() == quiet && m_hidden.value() == quiet)
        return;
    m_quiet.set(quiet);
    m_hidden.set(quiet);
    updateQuietOrFullScreen();
    recompute();
}

void ActivityPresenter::setFullScreen(bool fullScreen)
{
    if (m_fullScreen.value() == fullScreen)
        return;
    m_fullScreen.set(fullScreen);
    updateQuietOrFullScreen();
    recompute();
}

void ActivityPresenter::updateQuietOrFullScreen() const
{
    g_quietOrFullScreen.store(m_quiet.value() || m_fullScreen.value());
}

void ActivityPresenter::handOffLegacyPill(const std::optional<PillPresentation>& pill)
{
    if (!pill && m_legacyPill) {
        // The engine withdrew its pill: keep showing it as leaving for a moment. A later withdrawal
        // or a new pill supersedes this step.
        m_legacyLeaving = m_legacyPill;
        m_leavingEnd = m_scheduler->schedule(legacyLeaveSeconds, [this] {
            m_legacyLeaving.reset();
            recompute();
        });
    } else if (pill) {
        // A pill that replaces another, or arrives while one is leaving, cuts the leave short.
        m_legacyLeaving.reset();
        m_leavingEnd.cancel();
    }
    m_legacyPill = pill;
    recompute();
}

void ActivityPresenter::updateEarlier()
{
    if (m_managerLifetime.expired())
        return;
    m_earlier.setIfChanged(m_manager.earlierEntries());
}

void ActivityPresenter::recompute()
{
    // An observer told of a change may change an input (and so ask for a recompute) before the
    // announced value is stored. Running the nested pass at once would store its values first and
    // then have them overwritten by the outer pass; run it after the outer pass instead.
    if (m_recomputing) {
        m_recomputeAgain = true;
        return;
    }
    m_recomputing = true;
    do {
        m_recomputeAgain = false;
        rebuild();
    } while (m_recomputeAgain);
    m_recomputing = false;
}

void ActivityPresenter::rebuild()
{
    // 1. Something new arriving brings a hidden island back (unless quiet mode hides it).
    // The identifiers are compared only while that can matter; the list itself is kept (a shared
    // copy), so a recompute does not cost a set of every live identifier.
    if (m_hidden.value() && !m_quiet.value()) {
        QSet<QString> known;
        known.reserve(m_known.size());
        for (const Activity& a : std::as_const(m_known))
            known.insert(a.id);
        const bool somethingNew = std::any_of(m_activities.cbegin(), m_activities.cend(),
                                              [&](const Activity& a) { return !known.contains(a.id); });
        if (somethingNew)
            m_hidden.setIfChanged(false);
    }
    m_known = m_activities;

    // 2. A live call overrides quiet mode and full-screen hiding; hidden without quiet mode does not.
    const bool liveCall = std::any_of(m_activities.cbegin(), m_activities.cend(), isLiveCall);
    const bool resting = (m_hidden.value() && !(m_quiet.value() && liveCall)) || (m_fullScreen.value() && !liveCall);
    const bool musicLeaves = m_musicFloating.value() || liveCall;

    // 3. Listed activities, in island order. Held where the live list keeps them: with thousands
    // live, a rebuild copies only what it publishes.
    std::vector<const Activity*> listed;
    listed.reserve(std::size_t(m_activities.size()));
    for (const Activity& a : std::as_const(m_activities)) {
        if (isGone(a))
            continue;
        if (a.kind == ActivityKind::music && musicLeaves)
            continue;
        if (a.state.is(StateCase::missed) && !(!a.seen && a.showsInNotch))
            continue;
        listed.push_back(&a);
    }
    listed = inIslandOrder(std::move(listed));

    // 4. The surface: the first rule that applies.
    const auto firstInteractive = std::find_if(listed.cbegin(), listed.cend(),
                                               [](const Activity* a) { return a->state.is(StateCase::interactive); });
    std::optional<IslandSurface> surface;
    if (m_dropPhase == DropModel::Phase::approach && !m_homeOpen && firstInteractive == listed.cend())
        surface = IslandSurface::dropApproach();
    else if (m_dropPhase == DropModel::Phase::zones)
        surface = IslandSurface::dropZones();
    else if (firstInteractive != listed.cend() && (*firstInteractive)->interaction.isDetail())
        surface = IslandSurface::detail(**firstInteractive, *(*firstInteractive)->interaction.detailLevel());
    else if (m_homeOpen)
        surface = IslandSurface::home(m_homeTab);
    else if (m_hud)
        surface = IslandSurface::hud(*m_hud);
    else if (resting)
        surface = IslandSurface::resting();
    else {
        const WingsContent wings = WingsContent::build(inWingsOrder(listed));
        if (wings.left.size() + wings.right.size() >= 2) {
            surface = IslandSurface::wings(wings);
        } else {
            auto pick = std::find_if(listed.cbegin(), listed.cend(), [](const Activity* a) {
                return !a->state.is(StateCase::missed) && !isInEntrance(*a);
            });
            if (pick == listed.cend())
                pick = std::find_if(listed.cbegin(), listed.cend(),
                                    [](const Activity* a) { return !a->state.is(StateCase::missed); });
            if (pick == listed.cend())
                pick = listed.cbegin();
            surface = pick != listed.cend() ? IslandSurface::compact(**pick) : IslandSurface::resting();
        }
    }

    // 5. The activity candidate for the pill: the most recently updated; the earlier one on ties.
    const Activity* candidate = nullptr;
    for (const Activity& a : std::as_const(m_activities)) {
        if (!isPillCandidate(a) || (a.kind == ActivityKind::music && musicLeaves))
            continue;
        if (!candidate || a.updatedAt > candidate->updatedAt)
            candidate = &a;
    }

    // 6. The pill. While resting only the quiet-mode pill comes through.
    std::optional<IslandPill> pill;
    if (resting) {
        if (m_legacyPill && m_legacyPill->sourceKey == quietPillSourceKey)
            pill = IslandPill::legacy(*m_legacyPill, false);
        else if (m_legacyLeaving && m_legacyLeaving->sourceKey == quietPillSourceKey)
            pill = IslandPill::legacy(*m_legacyLeaving, true);
    } else if (candidate) {
        pill = IslandPill::ofActivity(*candidate);
    } else if (m_legacyPill) {
        pill = IslandPill::legacy(*m_legacyPill, false);
    } else if (m_legacyLeaving) {
        pill = IslandPill::legacy(*m_legacyLeaving, true);
    }

    // 7. The primary activity, from the new surface.
    std::optional<Activity> primary;
    if (const Activity* a = surface->activity()) {
        primary = *a;
    } else if (const WingsContent* wings = surface->wingsContent()) {
        const QList<Activity> placed = inWingsOrder(wings->left + wings->right);
        if (!placed.isEmpty())
            primary = placed.first();
    } else if (!listed.empty()) {
        primary = *listed.front();
    }

    // 8.–10. Music, timer and the notification list, straight from the live list.
    std::optional<NowPlayingInfo> music;
    std::optional<Activity> timer;
    // The notification list is sorted as positions and compared with the published one before
    // any entry is copied: a long list that did not change costs no copies.
    struct Listed {
        const QDateTime* created; // compared as dates: dates of one offset compare without a look at the time zone
        const Activity* activity;
    };
    std::vector<Listed> order;
    for (const Activity& a : std::as_const(m_activities)) {
        if (isGone(a))
            continue;
        if (!music && a.payload) {
            if (const auto* info = std::get_if<NowPlayingInfo>(&*a.payload))
                music = *info;
        }
        if (!timer && a.kind == ActivityKind::timer)
            timer = a;
        if (isNotificationListKind(a.kind) && a.id != liveCallID)
            order.push_back({&a.createdAt, &a});
    }
    // Newest first (an undated one, earlier than any date, last); of those created in the same
    // millisecond (a burst), the later arrival first.
    std::reverse(order.begin(), order.end());
    std::stable_sort(order.begin(), order.end(), [](const Listed& a, const Listed& b) { return *b.created < *a.created; });
    const QList<Activity>& shown = m_notifications.value();
    const bool sameNotifications = qsizetype(order.size()) == shown.size()
        && std::equal(order.cbegin(), order.cend(), shown.cbegin(), [](const Listed& l, const Activity& a) { return *l.activity == a; });
    QList<Activity> notifications;
    if (!sameNotifications) {
        notifications.reserve(qsizetype(order.size()));
        for (const Listed& l : order)
            notifications.append(*l.activity);
    }

    // 11. Publish what changed; the surface goes out before the pill.
    m_primary.setIfChanged(std::move(primary));
    m_music.setIfChanged(std::move(music));
    m_timer.setIfChanged(std::move(timer));
    if (!sameNotifications)
        m_notifications.set(std::move(notifications));
    m_surface.setIfChanged(std::move(*surface));
    m_pill.setIfChanged(std::move(pill));
}

} // namespace vesk
