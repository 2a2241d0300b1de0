/*
 * Checks the shrink on press: which curve is picked for press, release and reduced motion, and how
 * the scale moves over time. The clock is a local variable that the engine reads through a lambda,
 * so a test second takes no real one.
 */
#include "vesk/island/views/VeskPressStyle.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test::vesk_press_style_test {

TEST(VeskPressStyle, ShrinksWhilePressedWithThePressAndReleaseSprings)
{
    ScopedDefaults defaults; // motion not reduced
    EXPECT_EQ(VeskPressStyle::animation(true, false), VeskMotion::press);
    EXPECT_EQ(VeskPressStyle::animation(false, false), VeskMotion::release);
    EXPECT_EQ(VeskPressStyle::animation(true, true), VeskMotion::reduced);
    EXPECT_EQ(VeskPressStyle::animation(false, true), VeskMotion::reduced);

    double seconds = 0;
    AnimationEngine engine([&] { return seconds; });
    VeskPressStyle style(&engine);
    int changes = 0;
    style.onChange = [&] { ++changes; };
    // Moves the clock first and ticks after, in steps of a sixtieth, so each tick sees new time
    // and the spring passes through in-between values.
    const auto run = [&](double duration) {
        for (double t = 0; t < duration; t += 1.0 / 60) {
            seconds += 1.0 / 60;
            engine.tick();
        }
    };
    style.setPressed(true);
    run(1);
    EXPECT_NEAR(style.scale(), 0.97, 1e-4);
    EXPECT_GT(changes, 1) << "animated, not a jump";
    style.setPressed(false);
    run(2);
    EXPECT_NEAR(style.scale(), 1.0, 1e-4);

    VeskPressStyle still; // no engine: at once
    still.setPressed(true);
    EXPECT_DOUBLE_EQ(still.scale(), 0.97);
}

} // namespace vesk::test::vesk_press_style_test
