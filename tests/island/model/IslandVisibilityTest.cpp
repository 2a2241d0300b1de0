/*
 * Checks when the island counts as visible and what happens as that changes. A locked screen,
 * sleeping displays and an inactive session each hide it, and it returns only when none of them
 * holds. The tests switch these conditions through simulated session events or by calling the
 * setters directly, then look at the published values, the resume callbacks and the trace lines.
 */
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/core/Trace.h"
#include "vesk/platform/sim/SimSessionEvents.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::island_visibility_test {

using namespace vesk;

namespace {

QStringList visibilityLinesSince(quint64 since)
{
    // Both visibility lines start with this prefix, so lines from other sources are left out of
    // the counts.
    return test::traceLinesSince(since, QStringLiteral("vesk "));
}

} // namespace

TEST(IslandVisibility, HiddenUntilTheLastConditionEnds)
{
    // Taken before the object exists, so that anything it traces during construction would be
    // counted too.
    const quint64 start = test::traceMark();
    // Declared before the visibility object that gets its address, so it is destroyed after it.
    SimSessionEvents events;
    IslandVisibility visibility(&events);
    EXPECT_TRUE(visibility.visible()) << "visible at start, whatever the screen is doing";
    int resumed = 0;
    visibility.onResume([&] { ++resumed; });
    std::vector<bool> published;
    auto sub = visibility.visible.observe([&](bool v) { published.push_back(v); });

    events.setLocked(true);
    // A second reason to hide arrives while already hidden. It is remembered but not published.
    events.setDisplaysAsleep(true);
    EXPECT_EQ(published, std::vector<bool>{false}) << "one transition to hidden";
    events.setDisplaysAsleep(false);
    EXPECT_FALSE(visibility.visible()) << "waking the displays alone keeps it hidden";
    events.setLocked(false);
    EXPECT_TRUE(visibility.visible());
    EXPECT_EQ(published, (std::vector<bool>{false, true}));
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(visibilityLinesSince(start),
              (QStringList{"vesk not visible: pausing animations and checks", "vesk visible again: resuming"}));

    // A session handed to another user hides it too.
    events.setSessionActive(false);
    EXPECT_FALSE(visibility.visible());
    events.setSessionActive(true);
    EXPECT_TRUE(visibility.visible());
    EXPECT_EQ(resumed, 2);
}

TEST(IslandVisibility, RepeatedNotificationsChangeNothing)
{
    const quint64 start = test::traceMark();
    // Built without an event source, so only the direct calls below change it.
    IslandVisibility visibility;
    visibility.setLocked(true);
    visibility.setLocked(true);
    EXPECT_EQ(visibilityLinesSince(start).size(), 1);
    int resumed = 0;
    visibility.onResume([&] { ++resumed; });
    visibility.setLocked(false);
    // The displays were never asleep, so this ends nothing and must not resume a second time.
    visibility.setScreensAsleep(false);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(visibilityLinesSince(start).size(), 2);
}

TEST(IslandVisibility, ResumeCallbacksRunInOrderOverTheListAsItStood)
{
    IslandVisibility visibility;
    QStringList order;
    visibility.onResume([&] {
        order << "first";
        // Appended while resuming: waits for the next return to visible.
        visibility.onResume([&] { order << "late"; });
    });
    // The first callback was registered while visible and has not run yet: registering does not
    // call it.
    visibility.setScreensAsleep(true);
    visibility.onResume([&] { order << "second"; }); // appended while hidden: runs at the next return
    visibility.setScreensAsleep(false);
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    visibility.setScreensAsleep(true);
    visibility.setScreensAsleep(false);
    // The second return runs "late", added during the first one, after the two older callbacks.
    // The same run appends another "late", which would wait for a third return.
    EXPECT_EQ(order, (QStringList{"first", "second", "first", "second", "late"}));
}

} // namespace vesk::test::island_visibility_test
