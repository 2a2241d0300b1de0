// The tour on a fresh launch of the application binary on a private X server.
#include "app/AppTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::onboarding_app_test {

namespace {

TEST(OnboardingApp, AFreshLaunchStartsTheTourAndAFinishedOneDoesNot)
{
    {
        AppRun fresh;
        VESK_REQUIRE(fresh.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
        fresh.firstRun = true;
        fresh.start();
        ASSERT_TRUE(fresh.waitFor("onboarding: start at hello")) << fresh.trace.constData();
    }
    AppRun finished; // both flags set, as a finished or skipped tour leaves them
    finished.start();
    EXPECT_FALSE(finished.waitFor("onboarding:", 4000)) << "no tour once it was finished";
}

} // namespace

} // namespace vesk::test::onboarding_app_test
