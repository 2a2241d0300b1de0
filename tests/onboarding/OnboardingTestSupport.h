#pragma once

#include "support/TestSupport.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/Scheduler.h"
#include "vesk/onboarding/Onboarding.h"
#include "vesk/platform/sim/SimOutputAudio.h"
#include "vesk/platform/sim/SimVolumeKeys.h"
#include "vesk/system/MediaKeyTap.h"

#include <memory>

namespace vesk::test {

// A tour on a manual scheduler with its own activity manager and volume-key tap.
struct TourRig {
    ScopedDefaults defaults;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager{scheduler};
    SimVolumeKeys keys;
    SimOutputAudio audio;
    MediaKeyTap tap{keys, audio, [](const SystemCommand&, CommandCompletion) {}, scheduler};
    Onboarding tour{scheduler};

    TourRig()
    {
        tour.setManager(&manager);
        tour.setMediaKeys(&tap);
    }
    // Begins at `step` and lets the detail open.
    void beginOpen(Onboarding::Step step)
    {
        tour.begin(step);
        scheduler->advance(Onboarding::openDelay);
    }
    std::optional<Activity> welcome() const { return manager.activity(QStringLiteral("welcome")); }
};

} // namespace vesk::test
