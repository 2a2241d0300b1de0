#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/core/SystemEvent.h"
#include "vesk/system/CommandRoute.h"

#include <functional>
#include <memory>

namespace vesk {

class ActivityManager;
class AnimationEngine;
class ArtworkStore;
class CapabilityRegistry;
class IslandServices;
class MediaKeyTap;
class RecordingActivityController;
class Scheduler;
class ScreenshotActivityController;
class TimerActivityController;
struct PlatformBackends;

// The system activities as the application runs them: the volume-key tap, the battery, volume,
// screenshot and timer providers, the screenshot, timer and recording controllers and their views
// in the island. The composition root calls each step at its place in the launch; everything made
// here lives for the whole run.
class SystemActivities final {
public:
    // The platform (which outlives this) has to bring every port listed by `canRunOn`.
    SystemActivities(PlatformBackends& platform, ActivityManager& manager, std::shared_ptr<Scheduler> scheduler,
                     Clock now, CommandRoute perform);
    ~SystemActivities();
    SystemActivities(const SystemActivities&) = delete;
    SystemActivities& operator=(const SystemActivities&) = delete;

    // Whether `platform` has the ports the system activities run on.
    static bool canRunOn(const PlatformBackends& platform);

    // The volume-key tap, made on first use (it starts at once when its setting is on).
    MediaKeyTap& mediaKeys();
    // The battery, volume, screenshot-folder and timer providers, in that order.
    void registerProviders(CapabilityRegistry& registry);
    // The screenshot and timer controllers; `jiggle` shakes the island when a timer completes.
    void createControllers(std::function<void()> jiggle);
    // The recording controller, made on first use.
    RecordingActivityController& recording();
    // The views of the screenshot, timer and recording activities and the volume display.
    void registerViews(IslandServices& island, AnimationEngine* engine);

    // After the event engine: the screenshot controller, then the timer controller.
    void handle(const SystemEvent& event);

    ScreenshotActivityController* screenshots() const { return m_screenshots.get(); }
    TimerActivityController* timers() const { return m_timers.get(); }

private:
    PlatformBackends& m_platform;
    ActivityManager& m_manager;
    std::shared_ptr<Scheduler> m_scheduler;
    Clock m_now;
    CommandRoute m_perform;
    std::unique_ptr<MediaKeyTap> m_mediaKeys;
    std::unique_ptr<ScreenshotActivityController> m_screenshots;
    std::unique_ptr<TimerActivityController> m_timers;
    std::unique_ptr<RecordingActivityController> m_recording;
    std::unique_ptr<ArtworkStore> m_artwork;
};

} // namespace vesk
