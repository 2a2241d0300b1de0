/*
 * Makes the providers, controllers and views of the system activities and passes system events on
 * to two of the controllers. Construction only stores what is needed; each step then builds its
 * part from the same ports, scheduler, clock and command route. createControllers has to run
 * before registerViews and before events matter: the views take the screenshot controller as it is
 * then, and handle skips a controller that doesn't exist yet.
 */
#include "vesk/app/SystemActivities.h"

#include "vesk/app/PlatformBackends.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/music/ArtworkStore.h"
#include "vesk/platform/FileEvents.h"
#include "vesk/platform/FileOpener.h"
#include "vesk/platform/FileReveal.h"
#include "vesk/platform/OutputAudio.h"
#include "vesk/platform/Pasteboard.h"
#include "vesk/platform/PowerSources.h"
#include "vesk/platform/ScreenCapture.h"
#include "vesk/platform/Sounds.h"
#include "vesk/platform/VolumeKeys.h"
#include "vesk/system/CoreAudioVolumeProvider.h"
#include "vesk/system/MediaKeyTap.h"
#include "vesk/system/PowerSourceProvider.h"
#include "vesk/system/RecordingActivityController.h"
#include "vesk/system/ScreenshotActivityController.h"
#include "vesk/system/ScreenshotFileProvider.h"
#include "vesk/system/TimerActivityController.h"
#include "vesk/system/TimerProvider.h"
#include "vesk/system/views/SystemViews.h"

namespace vesk {

SystemActivities::SystemActivities(PlatformBackends& platform, ActivityManager& manager,
                                   std::shared_ptr<Scheduler> scheduler, Clock now, CommandRoute perform)
    : m_platform(platform),
      m_manager(manager),
      m_scheduler(std::move(scheduler)),
      m_now(std::move(now)),
      m_perform(std::move(perform))
{
}

// Defined here, where the owned types are complete; the header only declares them, and unique_ptr
// needs the full type to delete.
SystemActivities::~SystemActivities() = default;

bool SystemActivities::canRunOn(const PlatformBackends& p)
{
    // The other methods dereference these ports without checking, so a port newly used that way
    // must be added to this list. The session port is left out because it is passed on as a
    // pointer that may be null.
    return p.outputAudio && p.volumeKeys && p.powerSources && p.fileEvents && p.pasteboard && p.fileOpener
           && p.sounds && p.screenCapture && p.reveal;
}

MediaKeyTap& SystemActivities::mediaKeys()
{
    // Kept after the first call, so every caller shares one tap and the reference stays valid as
    // long as this object.
    if (!m_mediaKeys)
        m_mediaKeys = std::make_unique<MediaKeyTap>(*m_platform.volumeKeys, *m_platform.outputAudio, m_perform,
                                                    m_scheduler);
    return *m_mediaKeys;
}

void SystemActivities::registerProviders(CapabilityRegistry& registry)
{
    registry.registerProvider(std::make_shared<PowerSourceProvider>(*m_platform.powerSources));
    registry.registerProvider(std::make_shared<CoreAudioVolumeProvider>(*m_platform.outputAudio));
    registry.registerProvider(std::make_shared<ScreenshotFileProvider>(*m_platform.fileEvents, m_now));
    // The session pointer is not owned by the provider, and is null on a platform without that
    // port.
    registry.registerProvider(std::make_shared<TimerProvider>(m_now, m_scheduler, m_platform.session.get()));
}

void SystemActivities::createControllers(std::function<void()> jiggle)
{
    // A second call would destroy the earlier controllers, and the pointers given out by
    // screenshots() and timers() and captured in registerViews would dangle. Call this once.
    m_screenshots = std::make_unique<ScreenshotActivityController>(m_manager, *m_platform.pasteboard,
                                                                   *m_platform.fileOpener);
    m_timers = std::make_unique<TimerActivityController>(m_manager, m_perform, *m_platform.sounds, m_scheduler,
                                                         std::move(jiggle));
    // Until the composition root hands over its own, a finished timer pauses nothing.
    m_timers->setPauseMedia([] {});
}

RecordingActivityController& SystemActivities::recording()
{
    // Made from ports and the manager alone, so it doesn't depend on createControllers having run.
    if (!m_recording)
        m_recording = std::make_unique<RecordingActivityController>(m_manager, *m_platform.screenCapture,
                                                                    *m_platform.fileOpener, *m_platform.reveal,
                                                                    m_scheduler, m_now);
    return *m_recording;
}

void SystemActivities::registerViews(IslandServices& island, AnimationEngine* engine)
{
    // Owned here because the context below carries only a raw pointer to it; calling this again
    // reuses the same store.
    if (!m_artwork)
        m_artwork = std::make_unique<ArtworkStore>(m_scheduler);
    SystemViews::Context context;
    context.scheduler = m_scheduler.get();
    context.clock = m_now;
    context.engine = engine;
    context.artwork = m_artwork.get();
    ScreenshotActivityController* screenshots = m_screenshots.get();
    // Without a screenshot controller observeCopies stays empty. The closure holds the raw
    // pointer, so the controller has to stay in place while views may subscribe.
    if (screenshots)
        context.observeCopies = [screenshots](std::function<void(quint64)> observer) {
            return screenshots->copies().subscribe(std::move(observer));
        };
    island.views.merge(SystemViews::viewSet(context));
}

void SystemActivities::handle(const SystemEvent& event)
{
    // Both controllers get the same event, one after the other; neither can keep it from the
    // other. The recording controller isn't fed from here.
    if (m_screenshots)
        m_screenshots->handle(event);
    if (m_timers)
        m_timers->handle(event);
}

} // namespace vesk
