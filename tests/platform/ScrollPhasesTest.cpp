#include "vesk/platform/ScrollPhases.h"

#include <gtest/gtest.h>

namespace vesk::test::scroll_phases_test {

using namespace vesk;

namespace {

ScrollPhases::Wheel touchpad(double time, QPointF angleDelta = {0, -24}, bool natural = false)
{
    return ScrollPhases::Wheel{time, angleDelta, true, natural, 7};
}

} // namespace

TEST(ScrollPhases, TouchpadEventsFormGesturesSeparatedByPauses)
{
    ScrollPhases phases;
    EXPECT_EQ(phases.end(), std::nullopt) << "no gesture yet";

    // Each row: the event's time, and the phase it gets.
    const std::vector<std::pair<double, ScrollPhase>> rows = {
        {10.0, ScrollPhase::began},
        {10.1, ScrollPhase::changed},
        {10.24, ScrollPhase::changed}, // 140 ms later: the same gesture
        {10.3902, ScrollPhase::began}, // over 150 ms after the previous one
        {10.4, ScrollPhase::changed},
        {10.0, ScrollPhase::began}, // a clock that went back never continues a gesture
    };
    for (const auto& [time, phase] : rows)
        EXPECT_EQ(phases.phase(touchpad(time)).phase, phase) << "at " << time;

    const auto ended = phases.end();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->phase, ScrollPhase::ended);
    EXPECT_EQ(ended->scrollingDelta, QPointF());
    EXPECT_EQ(ended->windowNumber, 7u);
    EXPECT_FALSE(phases.inGesture());
    EXPECT_EQ(phases.end(), std::nullopt) << "ended once";
    EXPECT_EQ(phases.phase(touchpad(10.05)).phase, ScrollPhase::began) << "after an end, a new gesture";
}

TEST(ScrollPhases, DeltasInPointsAndTheDirectionFlag)
{
    ScrollPhases phases;
    // 24 eighths of a degree is a fifth of a notch: 3 points.
    const ScrollEvent natural = phases.phase(touchpad(1, QPointF(-8, 24), true));
    EXPECT_EQ(natural.scrollingDelta, QPointF(-1, 3));
    EXPECT_TRUE(natural.isDirectionInvertedFromDevice);
    EXPECT_FALSE(natural.isMomentum);
    EXPECT_TRUE(phases.end()->isDirectionInvertedFromDevice) << "the end keeps the gesture's flag";

    // A mouse wheel: no gesture phase, and no gesture is opened.
    const ScrollEvent wheel = phases.phase(ScrollPhases::Wheel{2, QPointF(0, 120), false, false, 7});
    EXPECT_EQ(wheel.phase, ScrollPhase::none);
    EXPECT_EQ(wheel.scrollingDelta, QPointF(0, 15));
    EXPECT_FALSE(phases.inGesture());
    EXPECT_EQ(phases.end(), std::nullopt);
}

} // namespace vesk::test::scroll_phases_test
