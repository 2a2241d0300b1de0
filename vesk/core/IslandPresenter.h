#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/DropModel.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/HomeTab.h"
#include "vesk/core/IslandPill.h"
#include "vesk/core/IslandSurface.h"
#include "vesk/core/Pill.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/SystemEventRecords.h"
#include "vesk/core/WingsLayout.h"

#include <QLatin1StringView>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class ActivityManager;
class EventEngine;

// The source key of the quiet-mode pills: the one engine pill that shows while the island rests.
inline constexpr QLatin1StringView quietPillSourceKey{"quiet"};

// True while the island is in quiet mode or hidden for a full-screen application. The presenter
// keeps it; notification arrival sounds play only while it is false.
bool quietOrFullScreen();

// Decides what the island shows. It observes the activity manager, the event engine's pill and
// head-up display, the home panel and the drop model, keeps the flags the island shell sets (quiet,
// hidden, full screen, floating music player), and derives the island surface, the pill beside it
// and the values the home panel and island views read.
//
// Every input change rebuilds all outputs from scratch (recompute()); each output is published only
// when it differs from the value already published, so unchanged surfaces cause no view updates.
// A live list of `floodFrom` or more is taken in at most every `floodRebuildSeconds`. Main thread
// only.
class ActivityPresenter final {
public:
    // How long a pill that the engine withdrew is still shown as leaving.
    static constexpr double legacyLeaveSeconds = 0.45;
    // From this many live (a flood of notifications, announced every turn of the loop), a new live
    // list is taken in at most this often: a rebuild orders every live activity.
    static constexpr qsizetype floodFrom = 1000;
    static constexpr double floodRebuildSeconds = 0.25;

    // Subscribes at once to the drop phase, the home panel's open state and tab (when given), the
    // manager's live list and history, and the engine's head-up display and pill; each hands its
    // current value, so the outputs are computed before the constructor returns. The earlier list
    // follows one main-loop turn later. Without a scheduler the leaving pill is timed on the main
    // event loop.
    ActivityPresenter(ActivityManager& manager, EventEngine& engine, HomeModel* home = nullptr,
                      DropModel* drop = nullptr, std::shared_ptr<Scheduler> scheduler = nullptr);
    ActivityPresenter(const ActivityPresenter&) = delete;
    ActivityPresenter& operator=(const ActivityPresenter&) = delete;
    ~ActivityPresenter();

    // --- Published outputs ---

    // What the island body shows.
    Published<IslandSurface>& surface() { return m_surface; }
    const Published<IslandSurface>& surface() const { return m_surface; }
    // The pill beside the island.
    Published<std::optional<IslandPill>>& pill() { return m_pill; }
    const Published<std::optional<IslandPill>>& pill() const { return m_pill; }
    // The activity the island is mainly about.
    Published<std::optional<Activity>>& primary() { return m_primary; }
    const Published<std::optional<Activity>>& primary() const { return m_primary; }
    // Music information of the first live music activity.
    Published<std::optional<NowPlayingInfo>>& music() { return m_music; }
    const Published<std::optional<NowPlayingInfo>>& music() const { return m_music; }
    // The first live timer activity.
    Published<std::optional<Activity>>& timer() { return m_timer; }
    const Published<std::optional<Activity>>& timer() const { return m_timer; }
    // Live notifications, calls, downloads, recordings, file trays and screenshots, newest first
    // (of those created in the same millisecond, the later arrival first).
    Published<QList<Activity>>& notifications() { return m_notifications; }
    const Published<QList<Activity>>& notifications() const { return m_notifications; }
    // The manager's earlier entries.
    Published<QList<Activity>>& earlier() { return m_earlier; }
    const Published<QList<Activity>>& earlier() const { return m_earlier; }

    // --- Flags ---

    // The island rests until something new arrives or quiet mode ends. The island shell may clear it
    // directly (then calls recompute()).
    Published<bool>& hidden() { return m_hidden; }
    const Published<bool>& hidden() const { return m_hidden; }
    // Quiet mode; written through setQuiet().
    Published<bool>& quiet() { return m_quiet; }
    const Published<bool>& quiet() const { return m_quiet; }
    // A full-screen application is in front; written through setFullScreen().
    Published<bool>& fullScreen() { return m_fullScreen; }
    const Published<bool>& fullScreen() const { return m_fullScreen; }
    // The music player floats in its own window, so music leaves the island. The island shell writes
    // it and then calls recompute().
    Published<bool>& musicFloating() { return m_musicFloating; }
    const Published<bool>& musicFloating() const { return m_musicFloating; }

    // Rebuilds every output from the stored inputs.
    void recompute();
    // Moves quiet and hidden together; nothing happens when both already have the value.
    void setQuiet(bool quiet);
    // Nothing happens when the flag already has the value.
    void setFullScreen(bool fullScreen);

private:
    void rebuild();
    void handOffLegacyPill(const std::optional<PillPresentation>& pill);
    void updateEarlier();
    void updateQuietOrFullScreen() const;

    ActivityManager& m_manager;
    std::weak_ptr<const void> m_managerLifetime;
    std::shared_ptr<Scheduler> m_scheduler;

    Published<IslandSurface> m_surface;
    Published<std::optional<IslandPill>> m_pill;
    Published<std::optional<Activity>> m_primary;
    Published<std::optional<NowPlayingInfo>> m_music;
    Published<std::optional<Activity>> m_timer;
    Published<QList<Activity>> m_notifications;
    Published<QList<Activity>> m_earlier;
    QList<Activity> m_activities; // copy of the manager's live list
    bool m_homeOpen = false;
    Published<bool> m_hidden{false};
    Published<bool> m_quiet{false};
    Published<bool> m_fullScreen{false};
    Published<bool> m_musicFloating{false};
    HomeTab m_homeTab = HomeTab::music;
    std::optional<HUDPresentation> m_hud;
    std::optional<PillPresentation> m_legacyPill;
    std::optional<PillPresentation> m_legacyLeaving;
    ScheduledWork m_leavingEnd;
    std::vector<Subscription> m_subscriptions;
    DropModel::Phase m_dropPhase = DropModel::Phase::none;
    QList<Activity> m_known; // the live list at the previous recompute (its identifiers count)
    bool m_recomputing = false;
    bool m_recomputeAgain = false;
    ScheduledWork m_earlierRead; // one main-loop turn after the history changed
    ScheduledWork m_floodRebuild; // the next rebuild of a long live list
};

} // namespace vesk
