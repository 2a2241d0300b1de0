/*
 * Wires the download and file-tray objects together from the platform's ports and forwards calls
 * to them. The constructor builds the tray and its background checks, while both controllers and
 * the artwork store appear only when their own step is called. Until then, system events and
 * AirDrop requests are dropped silently, but files can already be held. The views and the batch
 * controller are given the same download list.
 */
#include "vesk/app/Downloads.h"

#include "vesk/app/PlatformBackends.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/platform/FileEvents.h"
#include "vesk/platform/FileOpener.h"
#include "vesk/platform/FileReveal.h"
#include "vesk/system/downloads/DownloadActivityController.h"
#include "vesk/system/downloads/DownloadsFolderProvider.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/BackgroundReads.h"
#include "vesk/core/SerialQueue.h"
#include "vesk/platform/Sharing.h"
#include "vesk/system/filetray/FileTray.h"
#include "vesk/system/filetray/FileTrayController.h"
#include "vesk/system/views/DownloadViews.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/music/ArtworkStore.h"

namespace vesk {

Downloads::Downloads(PlatformBackends& platform, ActivityManager& manager, std::shared_ptr<Scheduler> scheduler,
                     Clock now)
    : m_platform(platform),
      m_manager(manager),
      m_scheduler(std::move(scheduler)),
      m_now(std::move(now)),
      m_trayChecks(std::make_unique<BackgroundReads>("vesk.tray-check")),
      m_tray(std::make_unique<FileTray>(Defaults::standard(),
                                        [reads = m_trayChecks.get()](std::function<void()> work, std::function<void()> done) {
                                            // A raw pointer is enough: m_trayChecks is declared
                                            // before m_tray, so it is built first and destroyed
                                            // after it. Swapping the two members would break this.
                                            reads->run(std::move(work), std::move(done));
                                        }))
{
}

Downloads::~Downloads()
{
    // A look at a held file on a share that does not answer may never end: it is left to itself.
    m_trayChecks->abandon();
}

// These four ports are dereferenced unchecked by registerProvider, createController and
// createTrayController, so this has to hold before those run.
bool Downloads::canRunOn(const PlatformBackends& p) { return p.fileEvents && p.fileOpener && p.reveal && p.sharing; }

void Downloads::registerProvider(CapabilityRegistry& registry)
{
    registry.registerProvider(std::make_shared<DownloadsFolderProvider>(*m_platform.fileEvents, m_now));
}

void Downloads::createController()
{
    m_controller = std::make_unique<DownloadActivityController>(m_manager, m_list, *m_platform.fileOpener,
                                                                *m_platform.reveal);
}

void Downloads::handle(const SystemEvent& event)
{
    if (m_controller)
        m_controller->handle(event);
}

void Downloads::createTrayController(AirDropSender::Result onAirDrop)
{
    m_trayController = std::make_unique<FileTrayController>(*m_tray, m_manager, *m_platform.sharing, std::move(onAirDrop));
}

void Downloads::registerViews(IslandServices& island, AnimationEngine* engine)
{
    // A second registration reuses the store, so pointers already given to views stay valid.
    if (!m_artwork)
        m_artwork = std::make_unique<ArtworkStore>(m_scheduler);
    DownloadViews::Context context;
    context.list = &m_list;
    context.tray = m_tray.get();
    context.clock = m_now;
    context.engine = engine;
    context.artwork = m_artwork.get();
    // Asked once per registration: these views keep this answer even if AirDrop availability
    // changes later.
    context.sendsFiles = sendsFiles();
    island.views.merge(DownloadViews::viewSet(context));
}

void Downloads::hold(const QList<QUrl>& files) { m_tray->add(files); }

// An empty reason means AirDrop is available; a missing sharing port counts as unavailable.
bool Downloads::sendsFiles() const { return m_platform.sharing && m_platform.sharing->airDropUnavailableReason().isEmpty(); }

void Downloads::airDrop(const QList<QUrl>& files)
{
    if (m_trayController)
        m_trayController->airDrop().send(files);
}

} // namespace vesk
