// The calls' launch steps as the composition root runs them, over the in-memory backends.
#include "vesk/app/Calls.h"

#include "support/TestSupport.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Clock.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/platform/sim/SimAccessibility.h"
#include "vesk/platform/sim/SimAppAudio.h"
#include "vesk/platform/sim/SimCallApps.h"
#include "vesk/platform/sim/SimContacts.h"
#include "vesk/platform/sim/SimSystemInfo.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

namespace vesk::test::calls_launch_test {

// Contacts are asked for 10 s after launch only when the tour was done as the launch read it, and
// only while the answer is not known: finishing the tour within those 10 s asks nothing, and
// restarting it then does not take back a request already decided.
TEST(CallsLaunch, TheContactsRequestIsDecidedAtLaunch)
{
    const struct {
        const char* name;
        bool doneAtLaunch;
        ContactsAuthorization authorization;
        int requests;
    } cases[] = {
        {"tour done at launch", true, ContactsAuthorization::notDetermined, 1},
        {"tour finished after launch", false, ContactsAuthorization::notDetermined, 0},
        {"already answered", true, ContactsAuthorization::denied, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDefaults defaults;
        defaults->write(Pref::onboardingDone, c.doneAtLaunch);
        auto scheduler = std::make_shared<ManualScheduler>();
        ManualClock clock;
        ActivityManager manager(scheduler, clock.clock());
        IslandVisibility visibility;
        PlatformBackends platform;
        auto contacts = std::make_shared<SimContacts>();
        auto system = std::make_shared<SimSystemInfo>();
        system->contacts = c.authorization;
        platform.contacts = contacts;
        platform.systemInfo = system;
        platform.callApps = std::make_shared<SimCallApps>();
        platform.appAudio = std::make_unique<SimAppAudio>();
        platform.accessibility = std::make_shared<SimAccessibility>();
        platform.workspace = std::make_shared<SimWorkspace>();
        ASSERT_TRUE(Calls::canRunOn(platform));

        Calls calls(platform, manager, visibility, scheduler);
        calls.requestContactsLater();
        // The store changes after the launch read it.
        defaults->write(Pref::onboardingDone, !c.doneAtLaunch);
        scheduler->advance(9.9);
        EXPECT_EQ(contacts->accessRequests, 0) << "not before 10 s";
        scheduler->advance(0.2);
        EXPECT_EQ(contacts->accessRequests, c.requests);
    }
}

} // namespace vesk::test::calls_launch_test
