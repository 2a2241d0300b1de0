#pragma once

#include "vesk/core/Published.h"

#include "vesk/core/ActivityController.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/SystemEvent.h"
#include "vesk/platform/Sounds.h"
#include "vesk/system/CommandRoute.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

// Turns the timer provider's events into the one live "timer" activity, completes it with three
// chimes and a jiggle of the island, and turns the activity's actions into timer commands.
class TimerActivityController final : public ActivityController {
public:
    // `jiggle` shakes the island once (the island's jiggle notice).
    TimerActivityController(ActivityManager& manager, CommandRoute perform, Sounds& sounds,
                            std::shared_ptr<Scheduler> scheduler, std::function<void()> jiggle);
    ~TimerActivityController() override;

    // Run when a timer completes; the composition root passes one that does nothing.
    void setPauseMedia(std::function<void()> pauseMedia) { m_pauseMedia = std::move(pauseMedia); }

    void handle(const SystemEvent& event);
    void perform(const QString& actionID, const Activity& activity) override;

    void chime();
    void stopChime();

    static Activity timerActivity(const TimerInfo& info, const QDateTime& now);

private:
    void updateInPlace(const TimerInfo& info);

    ActivityManager& m_manager;
    CommandRoute m_perform;
    Sounds& m_sounds;
    std::shared_ptr<Scheduler> m_scheduler;
    std::function<void()> m_jiggle;
    std::function<void()> m_pauseMedia;
    std::vector<ScheduledWork> m_chimeSteps;
    std::optional<Sounds::SoundID> m_chimeSound; // the last chime started
    Subscription m_registration; // this kind's slot in the manager, given back when we go
};

} // namespace vesk
