/*
 * Builds the music sources for one launch and connects them to the island's views, the last-played
 * store and the optional activity controller. The constructor does nearly all the wiring: it
 * settles on one script runner, puts the sources in order behind a router, and hands that router
 * to the volume and the controller. Playback is read through the router, while the last-played
 * track and picture come from their own store. Polling begins only with start(), and
 * registerViews() has to run before createFloatingPlayer(), which copies the environment it
 * stores.
 */
#include "vesk/app/MusicSources.h"

#include "vesk/core/AppIconCache.h"
#include "vesk/core/AppleEvents.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"

#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/island/views/IslandViews.h"
#include "vesk/music/LastPlayedResume.h"
#include "vesk/music/SourceDisplayName.h"
#include "vesk/music/MusicSourcesCapability.h"
#include "vesk/music/views/MusicViews.h"
#include "vesk/platform/Workspace.h"

#include <QCoreApplication>
#include <QPointer>

#include <any>

namespace vesk {

SystemNowPlayingProvider::Adapter MusicSources::shippedAdapter()
{
    // Qt knows the application directory only once a QCoreApplication exists. Setup uses this
    // function as a default member value, so the application object must be made before a Setup
    // that relies on the default.
    return {QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(SystemNowPlayingProvider::adapterName),
            FileLocations::appSupportDir()};
}

namespace {

std::unique_ptr<AppleEvents> ownAppleEvents(const MusicSources::Setup& setup)
{
    // A runner passed in wins, and one is built only when automation is there to build it on. With
    // neither, the result is null and routedSources() leaves out players and browsers.
    if (setup.appleEvents || !setup.automation)
        return nullptr;
    return std::make_unique<AppleEvents>(setup.automation, *setup.scheduler, setup.clock);
}

} // namespace

// Runs inside the constructor's initializer list, while m_router is being made. The members it
// reads and fills must therefore stay declared before m_router in the class, or it would touch
// objects not yet constructed.
std::vector<std::shared_ptr<MusicProvider>> MusicSources::routedSources(const Setup& setup)
{
    m_appleEvents = setup.appleEvents ? setup.appleEvents : m_ownAppleEvents.get();
    std::vector<std::shared_ptr<MusicProvider>> sources;
    if (m_appleEvents && setup.workspace) {
        for (const PlayerApp& app : {PlayerApp::music(), PlayerApp::spotify()}) {
            ScriptablePlayerProvider::Setup player;
            player.app = app;
            player.appleEvents = m_appleEvents;
            player.workspace = setup.workspace;
            player.notifications = setup.notifications;
            player.loader = setup.loader;
            // The same artwork object is later given to the views in registerViews(), so players
            // and views share it.
            player.queueArtwork = &m_queueArtwork;
            player.defaults = setup.defaults;
            player.scheduler = setup.scheduler;
            player.clock = setup.clock;
            m_players.push_back(std::make_shared<ScriptablePlayerProvider>(std::move(player)));
        }
        // The lambda copies the plain pointer and does not own the runner, which must still exist
        // whenever the reason is asked for.
        AppleEvents* events = m_appleEvents;
        m_capability = MusicSourcesCapability::make(m_players, [events] { return events->unavailableReason(); });
    }
    // The order here is the order the router receives. With two installed browsers the list has
    // five entries and the system source sits at index 2; without a runner or workspace it is the
    // sole entry, at index 0.
    sources.insert(sources.end(), m_players.begin(), m_players.end());
    sources.push_back(m_system);
    if (m_appleEvents && setup.workspace) {
        for (const VideoBrowser& browser : VideoBrowser::all()) {
            // Installation is checked once, during construction, so the set of browser sources
            // stays fixed for the life of this object.
            if (!setup.workspace->hasApplication(browser.bundleID))
                continue;
            BrowserVideoProvider::Setup source;
            source.browser = browser;
            source.appleEvents = m_appleEvents;
            source.workspace = setup.workspace;
            source.loader = setup.loader;
            source.icons = setup.icons;
            source.defaults = setup.defaults;
            source.scheduler = setup.scheduler;
            source.clock = setup.clock;
            source.system = m_system.get();
            source.visibility = setup.visibility;
            m_videoSources.push_back(std::make_shared<BrowserVideoProvider>(std::move(source)));
        }
    }
    sources.insert(sources.end(), m_videoSources.begin(), m_videoSources.end());
    return sources;
}

// The scheduler is dereferenced without a check and must be set, unlike the optional pointers in
// the setup.
MusicSources::MusicSources(const Setup& setup, const Published<QList<Activity>>& activities)
    : m_ownAppleEvents(ownAppleEvents(setup)),
      m_system(std::make_shared<SystemNowPlayingProvider>(setup.adapter, *setup.scheduler, setup.clock, setup.workspace,
                                                          setup.processes)),
      // Music, Spotify, the system source, then the browsers in their table order.
      m_router(std::make_unique<MusicSourceRouter>(routedSources(setup), setup.clock)),
      m_lastPlayed(activities, setup.defaults ? *setup.defaults : Defaults::standard(), setup.lastPlayedFolder),
      m_scheduler(*setup.scheduler),
      m_clock(setup.clock),
      m_workspace(setup.workspace),
      m_skip(std::make_shared<SkipFeedback>(*setup.scheduler)),
      m_volume(std::make_shared<PlayerVolume>(setup.audio))
{
    m_volume->setSource(m_router.get());
    // Both pointers are needed; otherwise m_resume stays null and resumeLastPlayed() falls back to
    // the scripted players.
    if (setup.mediaPlayers && setup.workspace)
        m_resume = std::make_unique<LastPlayedResume>(*setup.mediaPlayers, *setup.workspace, *setup.scheduler);
    // Only the activity controller is set up below, so wiring that is needed without a manager
    // belongs above this return.
    if (!setup.manager)
        return;
    MusicActivityController::Setup controller;
    controller.manager = setup.manager;
    controller.provider = m_router.get();
    controller.scheduler = setup.scheduler;
    controller.appleEvents = m_appleEvents;
    controller.workspace = setup.workspace;
    controller.windows = setup.windows;
    m_controller = std::make_unique<MusicActivityController>(controller);
    if (setup.isExpanded)
        m_controller->setIsExpanded(setup.isExpanded);
}

MusicSources::~MusicSources() = default;

void MusicSources::fillIslandNeighbours(IslandNeighbours& neighbours)
{
    MusicSourceRouter* router = m_router.get();
    LastPlayedStore* lastPlayed = &m_lastPlayed;
    // The view goes before the sources (the composition root destroys it first).
    neighbours.musicQueue = [router](std::function<void(std::any)> answer) {
        // An empty callback means the router is not asked at all. The queue travels inside a
        // std::any, so the receiver has to cast it back to exactly MusicQueue.
        if (answer)
            router->queue([answer = std::move(answer)](MusicQueue queue) { answer(std::any(std::move(queue))); });
    };
    neighbours.hasLastPlayedTrack = [lastPlayed] { return lastPlayed->track().value().has_value(); };
    neighbours.lastPlayedArtwork = [lastPlayed] { return lastPlayed->artwork().value(); };
}

void MusicSources::watch(VeskIslandView* view)
{
    // QPointer becomes null when the view is destroyed, so a late change from the store is
    // ignored.
    QPointer<VeskIslandView> target(view);
    // The parameter is generic because the track and the artwork publish different types; the
    // value is unused, as the view reads it again through its neighbours.
    auto changed = [target](const auto&) {
        if (target)
            target->neighboursChanged();
    };
    m_viewWatch.push_back(m_lastPlayed.track().subscribe(changed));
    m_viewWatch.push_back(m_lastPlayed.artwork().subscribe(changed));
}

void MusicSources::registerViews(IslandViews& views, AnimationEngine* engine, const IslandVisibility* visibility,
                                 AppIconCache* icons)
{
    MusicUI::Environment env;
    env.scheduler = &m_scheduler;
    env.clock = m_clock;
    env.engine = engine;
    env.art = std::make_shared<MusicUI::ArtCache>();
    // The island's views may outlive the sources.
    env.averageColor = [average = m_averageColor](const std::optional<QByteArray>& data) { return (*average)(data); };
    env.skip = m_skip;
    env.volume = m_volume;
    env.visibility = visibility;
    env.queueArtwork = &m_queueArtwork; // the island's views go before the sources
    // Without icons both functions stay empty, so code using this environment has to test them
    // before calling.
    if (icons) { // the cache and the workspace outlive the island's views
        env.appIcon = [icons](const std::optional<QString>& key) { return icons->appIcon(key); };
        env.sourceName = [workspace = m_workspace](const std::optional<QString>& id) { return sourceDisplayName(id, workspace); };
    }
    // The copy shares the art cache, skip feedback and volume with the island's views, so the
    // floating player works on the same state.
    m_viewEnv = env;
    views.merge(MusicViews::viewSet(env));
}

void MusicSources::createFloatingPlayer(FloatingSetup setup)
{
    FloatingPlayer::Setup player;
    player.makePanel = std::move(setup.makePanel);
    player.music = setup.music;
    player.perform = std::move(setup.perform);
    player.notchRect = std::move(setup.notchRect);
    player.env = m_viewEnv;
    player.scheduler = &m_scheduler;
    player.screens = setup.screens;
    player.input = setup.input;
    m_floating = std::make_unique<FloatingPlayer>(std::move(player));
    // Three values arrive with a pull, but only the first is passed on.
    if (setup.pullChanged)
        m_floating->onPull = [changed = setup.pullChanged](double pull, double, double) { changed(pull); };
    if (setup.floatingChanged)
        m_floatingWatch = m_floating->isFloating().subscribe(std::move(setup.floatingChanged));
}

void MusicSources::registerCapability(CapabilityRegistry& registry)
{
    // The capability exists only when there were both a runner and a workspace at construction.
    if (m_capability)
        registry.registerProvider(m_capability);
}

void MusicSources::start()
{
    for (const auto& player : m_players)
        player->start();
    for (const auto& source : m_videoSources)
        source->startPolling();
    m_system->start();
}

void MusicSources::resumeLastPlayed(const QString& action)
{
    const auto& track = m_lastPlayed.track().value();
    // The media-player route comes first and receives the whole track, even one without a source
    // ID; the scripted route below needs that ID to find its player.
    if (track && m_resume) {
        m_resume->resume(*track, action);
        return;
    }
    if (!track || !track->sourceID)
        return;
    for (const auto& player : m_players) {
        if (player->app().bundleID != *track->sourceID)
            continue;
        // Any action other than "next" or "previous" becomes a plain play. For example, "next" on
        // a track whose source ID is Spotify's passes over Music and sends Spotify its own next
        // command.
        if (action == QLatin1String("next"))
            player->launchAndSend(player->app().nextCommand);
        else if (action == QLatin1String("previous"))
            player->launchAndSend(player->app().previousCommand);
        else
            player->launchAndSend(QStringLiteral("play"));
        // At most one player is launched. A track whose source is neither scripted player matches
        // nothing, and the call ends without effect.
        return;
    }
}

void MusicSources::stop()
{
    m_system->stop();
}

} // namespace vesk
