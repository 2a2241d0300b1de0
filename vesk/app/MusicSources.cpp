#include "vesk/app/MusicSources.h"

#include "vesk/core/AppIconCache.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/FileLocations.h"

#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/island/views/IslandViews.h"
#include "vesk/music/SourceDisplayName.h"
#include "vesk/music/views/MusicViews.h"

#include <QCoreApplication>
#include <QPointer>

#include <any>

namespace vesk {

SystemNowPlayingProvider::Adapter MusicSources::shippedAdapter()
{
    return {QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(SystemNowPlayingProvider::adapterName),
            FileLocations::appSupportDir()};
}

MusicSources::MusicSources(const Setup& setup, const Published<QList<Activity>>& activities)
    : m_system(std::make_shared<SystemNowPlayingProvider>(setup.adapter, *setup.scheduler, setup.clock, setup.workspace,
                                                          setup.processes)),
      // The players and the browser sources join this list, before and after the system source.
      m_router(std::make_unique<MusicSourceRouter>(std::vector<std::shared_ptr<MusicProvider>>{m_system}, setup.clock)),
      m_lastPlayed(activities, setup.defaults ? *setup.defaults : Defaults::standard(), setup.lastPlayedFolder),
      m_scheduler(*setup.scheduler),
      m_clock(setup.clock),
      m_workspace(setup.workspace),
      m_skip(std::make_shared<SkipFeedback>(*setup.scheduler)),
      m_volume(std::make_shared<PlayerVolume>(setup.audio))
{
    m_volume->setSource(m_router.get());
    if (!setup.manager)
        return;
    MusicActivityController::Setup controller;
    controller.manager = setup.manager;
    controller.provider = m_router.get();
    controller.scheduler = setup.scheduler;
    controller.appleEvents = setup.appleEvents;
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
        if (answer)
            router->queue([answer = std::move(answer)](MusicQueue queue) { answer(std::any(std::move(queue))); });
    };
    neighbours.hasLastPlayedTrack = [lastPlayed] { return lastPlayed->track().value().has_value(); };
    neighbours.lastPlayedArtwork = [lastPlayed] { return lastPlayed->artwork().value(); };
}

void MusicSources::watch(VeskIslandView* view)
{
    QPointer<VeskIslandView> target(view);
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
    if (icons) { // the cache and the workspace outlive the island's views
        env.appIcon = [icons](const std::optional<QString>& key) { return icons->appIcon(key); };
        env.sourceName = [workspace = m_workspace](const std::optional<QString>& id) { return sourceDisplayName(id, workspace); };
    }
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
    if (setup.pullChanged)
        m_floating->onPull = [changed = setup.pullChanged](double pull, double, double) { changed(pull); };
    if (setup.floatingChanged)
        m_floatingWatch = m_floating->isFloating().subscribe(std::move(setup.floatingChanged));
}

void MusicSources::start()
{
    m_system->start();
}

void MusicSources::stop()
{
    m_system->stop();
}

} // namespace vesk
