// The system activities as the composition root assembles them, over the in-memory backends.
#include "vesk/app/SystemActivities.h"

#include "support/TestSupport.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/platform/sim/SimFileEvents.h"
#include "vesk/platform/sim/SimFileOpener.h"
#include "vesk/platform/sim/SimFileReveal.h"
#include "vesk/platform/sim/SimOutputAudio.h"
#include "vesk/platform/sim/SimPasteboard.h"
#include "vesk/platform/sim/SimPowerSources.h"
#include "vesk/platform/sim/SimScreenCapture.h"
#include "vesk/platform/sim/SimSessionEvents.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/platform/sim/SimVolumeKeys.h"
#include "vesk/system/MediaKeyTap.h"
#include "vesk/system/RecordingActivityController.h"

#include <gtest/gtest.h>

namespace vesk::test::system_activities_test {

namespace {

// Builds SystemActivities over simulated ports, with a scheduler and a clock that move only when a
// test advances them. Commands go through the registry to its providers; the events it emits are
// noted by name and then handed to the system. Tests read the outcome from the noted events, the
// jiggle count and the played sounds. The system is declared after the registry its command
// callback uses, so it is destroyed first.
struct Assembly {
    ScopedDefaults defaults;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ManualClock clock;
    PlatformBackends platform;
    // Borrowed pointers: platform owns both objects, so these hold only as long as it keeps them.
    SimSounds* sounds = nullptr;
    SimSessionEvents* session = nullptr;
    // Members are initialised in declaration order, so scheduler and clock must stay above this
    // line.
    ActivityManager manager{scheduler, clock.clock()};
    CapabilityRegistry registry;
    std::unique_ptr<SystemActivities> system;
    QStringList events;
    int jiggles = 0;

    Assembly()
    {
        platform.outputAudio = std::make_unique<SimOutputAudio>();
        platform.volumeKeys = std::make_unique<SimVolumeKeys>();
        platform.powerSources = std::make_unique<SimPowerSources>();
        platform.fileEvents = std::make_unique<SimFileEvents>();
        platform.pasteboard = std::make_unique<SimPasteboard>();
        platform.fileOpener = std::make_unique<SimFileOpener>();
        auto simSounds = std::make_unique<SimSounds>();
        // Taken before the move below, which leaves simSounds null.
        sounds = simSounds.get();
        platform.sounds = std::move(simSounds);
        platform.screenCapture = std::make_unique<SimScreenCapture>();
        platform.reveal = std::make_shared<SimFileReveal>();
        auto simSession = std::make_unique<SimSessionEvents>();
        session = simSession.get();
        platform.session = std::move(simSession);

        system = std::make_unique<SystemActivities>(platform, manager, scheduler, clock.clock(),
                                                    [this](const SystemCommand& c, CommandCompletion done) {
                                                        registry.perform(c, std::move(done));
                                                    });
        system->mediaKeys();
        system->registerProviders(registry);
        system->createControllers([this] { ++jiggles; });
        system->recording();
        // Set before resolve(), so an event emitted while providers are being resolved would still
        // be noted and handled.
        registry.setEmit([this](const SystemEvent& e) {
            // Keeps the text before the first bracket, so the tests compare event names without
            // their values. Noting comes before handling, so an event that handling sets off is
            // listed after its cause.
            events << description(e).section(QLatin1Char('('), 0, 0);
            system->handle(e);
        });
        registry.resolve();
    }

    // Moves the scheduler and the clock together.
    void advance(double seconds)
    {
        // The clock moves first, so work that falls due in the scheduler already reads the new
        // time.
        clock.advance(seconds);
        scheduler->advance(seconds);
    }
};

} // namespace

TEST(SystemActivities, ProvidersInTheirOrderAndEveryPortNeeded)
{
    Assembly a;
    QStringList ids;
    for (const auto& p : a.registry.providers())
        ids << p->id();
    // Compares the whole list, so a provider added, dropped or moved fails here.
    EXPECT_EQ(ids, QStringList({"iokit.power-sources", "coreaudio.volume", "fs.screenshot-folder", "app.timer"}));
    EXPECT_TRUE(SystemActivities::canRunOn(a.platform));
    // One empty port is enough to turn the answer, with all the others still in place.
    a.platform.screenCapture.reset();
    EXPECT_FALSE(SystemActivities::canRunOn(a.platform));
    EXPECT_FALSE(SystemActivities::canRunOn(PlatformBackends{}));
}

// A timer through the command path completes over a suspend past its end: the fire comes at wake,
// then three chimes and one jiggle.
TEST(SystemActivities, ATimerOverASuspendCompletesAtWakeWithChimesAndAJiggle)
{
    Assembly a;
    std::optional<CommandResult> answer;
    a.registry.perform(SystemCommand::startTimer(60), [&](const CommandResult& r) { answer = r; });
    // Nothing has been advanced yet, so the command has to answer within perform() itself.
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isOk());
    EXPECT_EQ(a.events, QStringList({"timerStarted"}));
    ASSERT_TRUE(a.manager.activity(QStringLiteral("timer")));

    // Suspended: the wall clock passes the end while the scheduler's delays stand still.
    a.session->sleep();
    // The timer runs 60 s: the clock now stands 60 s past its end, while the scheduler has counted
    // only 1 s of delay.
    a.clock.advance(120);
    a.scheduler->advance(1);
    EXPECT_FALSE(a.events.contains("timerCompleted"));
    a.session->wake();
    // Adds no time, so the completion has to come from the wake and not from the 59 s still left
    // on the scheduler.
    a.advance(0);
    EXPECT_TRUE(a.events.contains("timerCompleted"));
    // Gives chimes that are spread over time room to play; the exact list below would also show a
    // fourth within these 10 s.
    a.advance(10);
    EXPECT_EQ(a.sounds->played, QStringList({"Glass", "Glass", "Glass"}));
    EXPECT_EQ(a.jiggles, 1);
}

TEST(SystemActivities, ViewsJoinTheIsland)
{
    Assembly a;
    // Declared after the assembly, so it is destroyed before the scheduler it is given.
    IslandServices island(*a.scheduler);
    a.system->registerViews(island, nullptr);
    for (ActivityKind kind : {ActivityKind::screenshot, ActivityKind::timer, ActivityKind::recording})
        EXPECT_TRUE(island.views.kind(kind).compactWings) << int(kind);
    // Of the three kinds, only the screenshot is checked for a detail view.
    EXPECT_TRUE(island.views.kind(ActivityKind::screenshot).detailView);
    EXPECT_TRUE(island.views.surfaces().volumeHUD);
}

} // namespace vesk::test::system_activities_test
