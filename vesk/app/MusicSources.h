#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/AverageColor.h"
#include "vesk/music/BrowserVideoProvider.h"
#include "vesk/music/LastPlayedStore.h"
#include "vesk/music/MusicActivityController.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/music/PlayerVolume.h"
#include "vesk/music/QueueArtwork.h"
#include "vesk/music/ScriptablePlayerProvider.h"
#include "vesk/music/SkipFeedback.h"
#include "vesk/music/SystemNowPlayingProvider.h"
#include "vesk/music/views/FloatingPlayer.h"
#include "vesk/music/views/MusicUI.h"

#include <functional>
#include <memory>

namespace vesk {

class ActivityManager;
class AppIconCache;
class AppleEvents;
class AnimationEngine;
class AppIconCache;
class AutomationPermissions;
class CapabilityRegistry;
class Defaults;
class DistributedNotifications;
class MusicSourcesCapability;
class UrlLoader;
class IslandVisibility;
class LastPlayedResume;
class MediaPlayers;
class OutputAudio;
class IslandViews;
class ProcessTable;
class Screens;
class GlobalInput;
class VeskIslandView;
class WindowList;
class Workspace;
struct IslandNeighbours;

// The music sources of the launch, in their order, and what they are read through: the two
// scriptable players, the system now-playing source, a browser source per installed browser, the
// router over them, the players' capability and the last-played store. Made at its launch step,
// started there, stopped at termination.
class MusicSources final {
public:
    struct Setup {
        Scheduler* scheduler = nullptr;
        Clock clock;
        Workspace* workspace = nullptr; // may be null: no application names, no opening
        ProcessTable* processes = nullptr;    // may be null: stale streams are left alone
        SystemNowPlayingProvider::Adapter adapter = shippedAdapter();
        Defaults* defaults = nullptr;            // the last-played track
        QString lastPlayedFolder = LastPlayedStore::defaultFolder();
        ActivityManager* manager = nullptr;       // may be null: no music activity
        AppleEvents* appleEvents = nullptr;       // null: one of our own over `automation`
        std::shared_ptr<AutomationPermissions> automation; // null with no `appleEvents`: no players, no browsers
        DistributedNotifications* notifications = nullptr; // may be null: the players hear no announcements
        UrlLoader* loader = nullptr;              // may be null: no downloaded artwork
        AppIconCache* icons = nullptr;            // may be null: no site icons
        const IslandVisibility* visibility = nullptr;
        std::function<bool()> isExpanded;         // the home panel is open
        OutputAudio* audio = nullptr;             // may be null: the volume is not read or written
        WindowList* windows = nullptr;            // may be null: a running player is not raised
        // The players the last-played track resumes in; null: through its scripted player.
        MediaPlayers* mediaPlayers = nullptr;
    };

    MusicSources(const Setup& setup, const Published<QList<Activity>>& activities);
    ~MusicSources();
    MusicSources(const MusicSources&) = delete;
    MusicSources& operator=(const MusicSources&) = delete;

    // The adapter built beside the executable, installed into the data folder.
    static SystemNowPlayingProvider::Adapter shippedAdapter();

    // The players' capability joins the registry (which resolves again).
    void registerCapability(CapabilityRegistry& registry);
    // Starts the players, the browser poll timers, then the system source.
    void start();
    void stop();
    // Resumes the last-played track in its player, opening the player when it does not run.
    void resumeLastPlayed(const QString& action);

    // The island's reads of the music: the up-next loader asks the router; the last-played track
    // and picture come from the store, and the view hears when they change.
    void fillIslandNeighbours(IslandNeighbours& neighbours);
    void watch(VeskIslandView* view);
    // The island's music views and the artwork tint they use; without an engine nothing moves,
    // without icons no source badge shows.
    void registerViews(IslandViews& views, AnimationEngine* engine = nullptr, const IslandVisibility* visibility = nullptr,
                       AppIconCache* icons = nullptr);

    // The floating player, with the views' environment (after registerViews); `floatingChanged`
    // hears whether it floats.
    struct FloatingSetup {
        PanelWindowFactory makePanel;
        const Published<std::optional<NowPlayingInfo>>* music = nullptr;
        std::function<void(const QString& action)> perform;
        std::function<QRectF()> notchRect;
        const Screens* screens = nullptr;
        GlobalInput* input = nullptr;
        std::function<void(double pull)> pullChanged;
        std::function<void(bool floating)> floatingChanged;
    };
    void createFloatingPlayer(FloatingSetup setup);
    FloatingPlayer* floatingPlayer() const { return m_floating.get(); }
    // What the music views run on (after registerViews).
    const MusicUI::Environment& viewEnvironment() const { return m_viewEnv; }

    MusicSourceRouter& router() { return *m_router; }
    const std::vector<std::shared_ptr<ScriptablePlayerProvider>>& players() const { return m_players; }
    const std::vector<std::shared_ptr<BrowserVideoProvider>>& videoSources() const { return m_videoSources; }
    QueueArtwork& queueArtwork() { return m_queueArtwork; }
    AppleEvents* appleEvents() { return m_appleEvents; }
    SystemNowPlayingProvider& systemNowPlaying() { return *m_system; }
    LastPlayedStore& lastPlayed() { return m_lastPlayed; }
    // Why the last resume did not work; null without media players.
    LastPlayedResume* lastPlayedResume() { return m_resume.get(); }
    MusicActivityController* activityController() { return m_controller.get(); }
    SkipFeedback& skipFeedback() { return *m_skip; }
    PlayerVolume& playerVolume() { return *m_volume; }

private:
    // The players and browser sources, made in place, with the system source, in the router's order.
    std::vector<std::shared_ptr<MusicProvider>> routedSources(const Setup& setup);

    std::unique_ptr<AppleEvents> m_ownAppleEvents;
    AppleEvents* m_appleEvents = nullptr;
    QueueArtwork m_queueArtwork;
    std::vector<std::shared_ptr<ScriptablePlayerProvider>> m_players;
    std::shared_ptr<MusicSourcesCapability> m_capability;
    std::shared_ptr<SystemNowPlayingProvider> m_system;
    std::vector<std::shared_ptr<BrowserVideoProvider>> m_videoSources;
    std::unique_ptr<MusicSourceRouter> m_router;
    LastPlayedStore m_lastPlayed;
    std::unique_ptr<LastPlayedResume> m_resume;
    std::shared_ptr<AverageColor> m_averageColor = std::make_shared<AverageColor>();
    std::vector<Subscription> m_viewWatch;
    Scheduler& m_scheduler;
    Clock m_clock;
    Workspace* m_workspace;
    std::shared_ptr<SkipFeedback> m_skip; // shared with the island's views
    std::shared_ptr<PlayerVolume> m_volume;
    MusicUI::Environment m_viewEnv;
    std::unique_ptr<FloatingPlayer> m_floating;
    Subscription m_floatingWatch;
    // Watches the router, so it goes first.
    std::unique_ptr<MusicActivityController> m_controller;
};

} // namespace vesk
