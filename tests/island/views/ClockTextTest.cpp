/*
 * Checks a text that counts up from a start time and a dot that pulses, both of which may use
 * timers only while shown. ClockText reads the time from a ManualClock and gets its wake-ups from
 * a ManualScheduler; the two are separate, so a test moves the clock first and then the scheduler.
 * PulseDot has no scheduler: its time is a local variable that the AnimationEngine reads at each
 * tick.
 */
#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/views/ClockText.h"
#include "vesk/island/views/PulseDot.h"

#include <gtest/gtest.h>

namespace vesk::test::clock_text_test {

using namespace vesk;

TEST(ClockText, ClockTextForms)
{
    EXPECT_EQ(ClockText::clockText(0), "0:00");
    EXPECT_EQ(ClockText::clockText(59), "0:59");
    // Any part of a second counts as a whole one, so 59.2 becomes 60 and carries into the minutes.
    // Negative values and NaN fall back to zero.
    EXPECT_EQ(ClockText::clockText(59.2), "1:00"); // rounded up
    EXPECT_EQ(ClockText::clockText(-3), "0:00");
    EXPECT_EQ(ClockText::clockText(3599), "59:59");
    EXPECT_EQ(ClockText::clockText(3600), "1:00:00");
    EXPECT_EQ(ClockText::clockText(std::numeric_limits<double>::quiet_NaN()), "0:00");
}

TEST(ClockText, CountsUpAndTicksJustAfterEachWholeSecondWhileShown)
{
    ManualScheduler scheduler;
    ManualClock clock;
    ClockText text(nullptr, scheduler, clock.clock());
    ClockText::Config config;
    config.since = clock.now().addMSecs(-59500);
    text.update(config);
    // Counting up drops the part second: 59.5 s elapsed shows 0:59, where clockText(59.5) would
    // round up to 1:00.
    EXPECT_EQ(text.shownText(), "0:59");
    EXPECT_FALSE(text.isTicking()); // not shown: no tick
    text.show();
    ASSERT_TRUE(text.isTicking());
    EXPECT_NEAR(*text.nextTickDelay(), 0.52, 1e-9); // 59.5 s elapsed: next at 60.02
    // The clock goes first, because the tick that the scheduler fires reads it to choose the new
    // text. At 60.02 s elapsed the next tick is due at 61.02, hence the delay of 1.0.
    clock.advance(0.52);
    scheduler.advance(0.52);
    EXPECT_EQ(text.shownText(), "1:00");
    EXPECT_NEAR(*text.nextTickDelay(), 1.0, 1e-6);

    // An hour in the text switches to the longer form and grows wider.
    const int width = text.sizeHint().width();
    clock.advance(3600);
    scheduler.advance(3600);
    EXPECT_EQ(text.shownText(), "1:01:00");
    EXPECT_GT(text.sizeHint().width(), width);

    text.hide();
    EXPECT_FALSE(text.isTicking());
    const std::size_t pending = scheduler.pendingCount();
    scheduler.advance(5);
    // The count is allowed to shrink, as an entry left over from before the hide may still run
    // out; it must not grow.
    EXPECT_LE(scheduler.pendingCount(), pending); // nothing rescheduled while hidden
    EXPECT_FALSE(text.isTicking());
    // Back on screen it resumes, realigned.
    clock.advance(0.3);
    text.show();
    EXPECT_TRUE(text.isTicking());
}

TEST(ClockText, FutureStartShowsZeroUntilReached)
{
    ManualScheduler scheduler;
    ManualClock clock;
    ClockText text(nullptr, scheduler, clock.clock());
    text.show();
    ClockText::Config config;
    config.since = clock.now().addSecs(5);
    text.update(config);
    EXPECT_EQ(text.shownText(), "0:00");
    // Elapsed time starts at -5 s. Reaching 0 changes nothing, as the text is 0:00 already, so the
    // first tick worth having is at 1 s elapsed: 5 + 1 + 0.02.
    EXPECT_NEAR(*text.nextTickDelay(), 6.02, 1e-9); // one second after `since`, plus 20 ms
}

TEST(ClockText, FixedTextStopsTheCountAndClearingItRestarts)
{
    ManualScheduler scheduler;
    ManualClock clock;
    ClockText text(nullptr, scheduler, clock.clock());
    text.show();
    ClockText::Config config;
    config.since = clock.now().addSecs(-10);
    text.update(config);
    EXPECT_TRUE(text.isTicking());
    // `since` is still set here, so this shows that fixed text wins over it. Once the fixed text
    // is cleared, the count goes on from the same start and shows 0:10.
    config.fixed = "Paused";
    text.update(config);
    EXPECT_FALSE(text.isTicking());
    EXPECT_EQ(text.shownText(), "Paused");
    config.fixed.reset();
    text.update(config);
    EXPECT_TRUE(text.isTicking());
    EXPECT_EQ(text.shownText(), "0:10");

    // Neither: nothing shown, 1 pt wide.
    text.update(ClockText::Config{});
    EXPECT_EQ(text.shownText(), "");
    EXPECT_EQ(text.sizeHint().width(), 1);
    EXPECT_FALSE(text.isTicking());
}

TEST(PulseDot, FixedSizeBreathesOnlyWhileShown)
{
    double now = 0;
    // Time moves only when `now` is assigned, and the dot sees it only after engine.tick().
    AnimationEngine engine([&] { return now; });
    PulseDot dot(&engine);
    EXPECT_EQ(dot.sizeHint(), QSize(16, 16));
    dot.resize(40, 40); // offered more, it stays 16 × 16
    EXPECT_EQ(dot.size(), QSize(16, 16));
    EXPECT_FALSE(dot.isBreathing());
    EXPECT_FALSE(engine.isTicking());

    dot.show();
    EXPECT_TRUE(dot.isBreathing());
    EXPECT_TRUE(engine.isTicking());
    // Opacity goes 45 % → 100 % in 0.9 s and back.
    EXPECT_NEAR(dot.dotOpacity(), 0.45, 1e-9);
    now = 0.9;
    engine.tick();
    EXPECT_NEAR(dot.dotOpacity(), 1.0, 1e-9);
    // Halfway through the way back. The bound is loose, so it holds for an eased curve as well as
    // for a straight one, which would give 0.725.
    now = 1.35;
    engine.tick();
    EXPECT_LT(dot.dotOpacity(), 0.9);
    EXPECT_TRUE(engine.isTicking());

    dot.hide();
    EXPECT_FALSE(dot.isBreathing());
    // A hidden dot has to let go of the engine, or it would keep ticking for nothing.
    EXPECT_FALSE(engine.isTicking());

    const PulseDot::Layout l = PulseDot::layout(QRectF(0, 0, 16, 16));
    EXPECT_EQ(l.dot, QRectF(4, 4, 8, 8));
    // The ring is centred like the dot: (16 - 14.5) / 2 = 0.75.
    EXPECT_EQ(l.ring, QRectF(0.75, 0.75, 14.5, 14.5));

    const int passes = dot.layoutPasses();
    dot.setColor(dot.color());
    // Setting the same colour again costs no layout pass; a real change costs exactly one.
    EXPECT_EQ(dot.layoutPasses(), passes);
    dot.setColor(Qt::green);
    EXPECT_EQ(dot.layoutPasses(), passes + 1);
}

} // namespace vesk::test::clock_text_test
