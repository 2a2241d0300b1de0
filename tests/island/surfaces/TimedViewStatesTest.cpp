/*
 * Checks the island states that change by time: opening, echo, glass at rest, absorb pulses, quiet
 * phase and arrival. TimedViewStates takes delays from a scheduler and motion from an animation
 * engine, and the fixture moves both in step, so each test can look just before and just after a
 * moment. Several tests start something twice, to show that a step left over from the first start
 * does not disturb the second. The rest check static functions that pass rectangles to the model,
 * trace them and choose animations.
 */
#include "vesk/core/Trace.h"
#include "vesk/island/surfaces/TimedViewStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk::test::timed_view_states_test {

using namespace vesk;

namespace {

// The states hold references to the scheduler and the engine and lambdas that read this struct, so
// they are declared last and the fixture must not be copied or moved.
struct Fixture {
    double clock = 0;
    AnimationEngine engine{[this] { return clock; }};
    ManualScheduler scheduler;
    bool reduce = false;
    TimedViewStates states{scheduler, &engine, [this] { return reduce; }};

    // Advances the scheduler and the animation frames together.
    void advance(double seconds)
    {
        const double end = clock + seconds;
        // The small tolerance keeps rounding errors in the sum of steps from adding one more tiny
        // frame at the end.
        while (clock < end - 1e-9) {
            // The last step is shortened, so the clock stops at the requested time and not at the
            // next full frame.
            const double step = std::min(1.0 / 60, end - clock);
            // The scheduler goes first: an animation started by a due step begins at the old clock
            // time and already moves in this frame's tick.
            scheduler.advance(step);
            clock += step;
            engine.tick();
        }
    }
};

const PillContent::Lead lead = PillContent::Lead::symbol(QStringLiteral("bell.fill"), Tint::amber);

// Counts only lines after the given sequence number, so what other tests traced before does not
// matter.
int pillRectLines(quint64 since)
{
    int n = 0;
    for (const auto& line : Trace::recentLinesAfter(since))
        if (line.text.startsWith(QStringLiteral("pill rect ")))
            ++n;
    return n;
}

} // namespace

TEST(TimedViewStates, OpeningLastsThreeQuartersOfASecondAndACloseEndsItAtOnce)
{
    Fixture f;
    f.states.expandedChanged(true);
    EXPECT_TRUE(f.states.opening());
    // 0.74 and then 0.76 seconds lie on either side of the 0.75 at which opening ends.
    f.advance(0.74);
    EXPECT_TRUE(f.states.opening());
    f.advance(0.02);
    EXPECT_FALSE(f.states.opening());

    // Closed within 0.5 s: false at once, and the open's step does nothing later.
    f.states.expandedChanged(true);
    f.advance(0.4);
    f.states.expandedChanged(false);
    EXPECT_FALSE(f.states.opening());
    f.states.expandedChanged(true);
    // The second open is at 0.4, so this is time 0.9: past the first open's step at 0.75, but
    // before the second's own at 1.15.
    f.advance(0.5); // the first open's step (due at 0.75 after it) must not end the second
    EXPECT_TRUE(f.states.opening());
}

TEST(TimedViewStates, EchoShowsTheLeftAlertsLeadForItsTimeUnlessItIsStillInView)
{
    Fixture f;
    QString inView;
    // The callback is asked with the activity id, the third argument of alertChanged, which
    // differs from the alert's own id in the timer case below.
    f.states.echoSuppressed = [&](const QString& id) { return id == inView; };

    f.states.alertChanged(QStringLiteral("n1"), lead, QStringLiteral("n1"));
    // Clearing the alert is what starts the echo; the lead it shows was handed over with the call
    // before.
    f.states.alertChanged(std::nullopt, std::nullopt, std::nullopt);
    // The echo waits 0.3 seconds: 0.29 is too early and 0.31 is late enough.
    f.advance(0.29);
    EXPECT_FALSE(f.states.echo());
    f.advance(0.02);
    ASSERT_TRUE(f.states.echo());
    EXPECT_EQ(*f.states.echo(), lead);
    f.advance(1.0);
    EXPECT_NEAR(f.states.echoProgress(), 1, 0.05);
    // 0.31 + 1.0 + 0.8 = 2.11, just past the removal at 2.1. From then on echo is empty, while
    // echoDrawn keeps the lead for the bubble still going back in.
    f.advance(0.8);
    EXPECT_FALSE(f.states.echo());
    f.advance(1.0);
    EXPECT_FALSE(f.states.echoDrawn()); // gone once its bubble has gone back in

    // Still in view (the presenter's timer): no echo.
    inView = QStringLiteral("timer");
    f.states.alertChanged(QStringLiteral("t"), lead, QStringLiteral("timer"));
    f.states.alertChanged(std::nullopt, std::nullopt, std::nullopt);
    f.advance(0.5);
    EXPECT_FALSE(f.states.echo());

    // An engine pill has no activity: no echo.
    f.states.alertChanged(QStringLiteral("e"), lead, std::nullopt);
    f.states.alertChanged(std::nullopt, std::nullopt, std::nullopt);
    f.advance(0.5);
    EXPECT_FALSE(f.states.echo());
}

TEST(TimedViewStates, ASecondEchoReplacesTheFirstAndStaysItsFullTime)
{
    Fixture f;
    f.states.alertChanged(QStringLiteral("a"), lead, QStringLiteral("a"));
    f.states.alertChanged(std::nullopt, std::nullopt, std::nullopt);
    f.advance(0.3 + 1.0); // the first echo shows; its removal is due at 2.1
    ASSERT_TRUE(f.states.echo());
    const auto second = PillContent::Lead::symbol(QStringLiteral("phone.fill"), Tint::green);
    f.states.alertChanged(QStringLiteral("b"), second, QStringLiteral("b"));
    f.states.alertChanged(std::nullopt, std::nullopt, std::nullopt);
    // The second alert left at 1.3, so its echo shows from 1.6 and is due to go at 3.4.
    f.advance(0.31);
    ASSERT_TRUE(f.states.echo());
    EXPECT_EQ(*f.states.echo(), second);
    // Now at 2.21; the last advance reaches 3.46, past the second echo's own end.
    f.advance(0.6); // past the first echo's removal step: it did nothing
    EXPECT_TRUE(f.states.echo());
    f.advance(1.25);
    EXPECT_FALSE(f.states.echo());
}

TEST(TimedViewStates, NoEchoWithReducedMotion)
{
    Fixture f;
    f.reduce = true;
    f.states.alertChanged(QStringLiteral("a"), lead, QStringLiteral("a"));
    f.states.alertChanged(std::nullopt, std::nullopt, std::nullopt);
    f.advance(1);
    EXPECT_FALSE(f.states.echo());
    // Had an echo been started, its removal would still be waiting after one second. An empty
    // scheduler shows that nothing was started at all.
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

TEST(TimedViewStates, GlassRestsOnlyAfterTheGlassMetricStaysAtZero)
{
    Fixture f;
    f.states.glassMetricChanged(false);
    EXPECT_FALSE(f.states.glassAtRest());
    f.states.glassMetricChanged(true);
    f.advance(0.3);
    // The break at 0.3 cancels the first wait, and the count starts again at 0.4. Otherwise the
    // glass would already be at rest when checked at 0.9.
    f.states.glassMetricChanged(false);
    f.advance(0.1);
    f.states.glassMetricChanged(true);
    f.advance(0.5);
    EXPECT_FALSE(f.states.glassAtRest());
    f.advance(0.06);
    EXPECT_TRUE(f.states.glassAtRest());
}

TEST(TimedViewStates, AbsorbPulsesOverlapAndEndAtRest)
{
    Fixture f;
    f.states.absorbPulse();
    f.advance(0.05);
    // The second pulse begins while the first is still running; the value must stay usable and
    // still come back to 0.
    f.states.absorbPulse();
    f.advance(0.08);
    EXPECT_GT(f.states.absorb(), 0.5);
    f.advance(2);
    EXPECT_NEAR(f.states.absorb(), 0, 1e-6);

    f.states.scheduleAbsorb();
    // The scheduled pulse starts at about 0.2 seconds: nothing at 0.19, movement by 0.24.
    f.advance(0.19);
    EXPECT_EQ(f.states.absorb(), 0);
    f.advance(0.05);
    EXPECT_GT(f.states.absorb(), 0);

    Fixture reduced;
    // Reduced motion skips the pulses, but displayChanged must still end with the canvas shown, or
    // the island would stay hidden.
    reduced.reduce = true;
    reduced.states.absorbPulse();
    reduced.states.scheduleAbsorb();
    reduced.states.scheduleBubbleAbsorb();
    reduced.states.displayChanged();
    reduced.advance(1);
    EXPECT_EQ(reduced.states.absorb(), 0);
    EXPECT_TRUE(reduced.states.arrived());
    EXPECT_EQ(reduced.states.arrival(), 1);
}

TEST(TimedViewStates, QuietPhaseStepsAndStaleSteps)
{
    Fixture f;
    // Phase 1 is set at once and phase 2 follows after 0.1 seconds; the collapse then animates
    // towards 1.
    f.states.quietChanged(true);
    EXPECT_EQ(f.states.quietPhase(), 1);
    f.advance(0.11);
    EXPECT_EQ(f.states.quietPhase(), 2);
    f.advance(1);
    EXPECT_NEAR(f.states.quietCollapse(), 1, 1e-3);
    f.states.quietChanged(false);
    EXPECT_EQ(f.states.quietPhase(), 0);

    // On and off within 0.1 s: the pending step to 2 is stale.
    f.states.quietChanged(true);
    f.advance(0.05);
    f.states.quietChanged(false);
    // 0.25 seconds after switching on, well past the time of the step to phase 2, so that step did
    // run out without effect.
    f.advance(0.2);
    EXPECT_EQ(f.states.quietPhase(), 0);

    // Off while already 0: only the token changes.
    f.states.quietChanged(false);
    EXPECT_EQ(f.states.quietPhase(), 0);
}

TEST(TimedViewStates, ArrivalHidesTheCanvasUntilTheNextTurn)
{
    Fixture f;
    f.states.displayChanged();
    EXPECT_FALSE(f.states.arrived());
    EXPECT_EQ(f.states.arrival(), 0);
    // Arrived turns true first; the arrival value then animates from 0 to 1 over the following
    // frames.
    f.advance(0.02);
    EXPECT_TRUE(f.states.arrived());
    f.advance(2);
    EXPECT_NEAR(f.states.arrival(), 1, 1e-3);
}

TEST(TimedViewStates, OnlyUsableFramesReachTheModel)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The limit of 100000 is itself refused. A NaN compares false with every number, so a test for
    // "too large" alone would let it through.
    EXPECT_TRUE(TimedViewStates::isUsableRect(QRectF(99999.5, 0, 10, 10)));
    EXPECT_FALSE(TimedViewStates::isUsableRect(QRectF(100000, 0, 10, 10)));
    EXPECT_FALSE(TimedViewStates::isUsableRect(QRectF(inf, 0, 10, 10)));
    EXPECT_FALSE(TimedViewStates::isUsableRect(QRectF(0, 0, std::nan(""), 10)));

    IslandModel model(NotchGeometry::defaultGeometry());
    TimedViewStates::islandRectChanged(model, QRectF(280, 0, 200, 32));
    // An unusable rectangle is ignored and the last good one stays. An empty one, as passed below,
    // is usable and clears the value.
    TimedViewStates::islandRectChanged(model, QRectF(inf, 0, 200, 32));
    EXPECT_EQ(model.islandRect.value(), QRectF(280, 0, 200, 32));
    TimedViewStates::islandRectChanged(model, QRectF());
    EXPECT_TRUE(model.islandRect.value().isNull());
}

TEST(TimedViewStates, PillRectTracesNewPillsAndLargeWidthChanges)
{
    IslandModel model(NotchGeometry::defaultGeometry());
    model.islandRect.set(QRectF(280, 0, 200, 32));
    const quint64 before = Trace::lastSequence();
    TimedViewStates::pillRectChanged(model, QRectF(290, 40, 180, 44));
    EXPECT_EQ(pillRectLines(before), 1);
    // 290.7 is printed as 290: the fraction is cut off, not rounded. The island part gives its top
    // and bottom edges, 0 and 32.
    EXPECT_EQ(TimedViewStates::pillRectTraceText(QRectF(290.7, 40, 180, 44), model.islandRect.value()),
              QStringLiteral("pill rect 290,40 180×44 · island 0–32"));
    TimedViewStates::pillRectChanged(model, QRectF(290, 40, 210, 44)); // 30 wider: no line
    EXPECT_EQ(pillRectLines(before), 1);
    TimedViewStates::pillRectChanged(model, QRectF(290, 40, 251, 44)); // 41 wider: a line
    EXPECT_EQ(pillRectLines(before), 2);
    TimedViewStates::pillRectChanged(model, QRectF()); // gone: no line, cleared
    EXPECT_EQ(pillRectLines(before), 2);
    EXPECT_TRUE(model.pillRect.value().isNull());
    // The pill was cleared just before, so a rectangle with a NaN must not bring one back.
    TimedViewStates::pillRectChanged(model, QRectF(0, std::nan(""), 10, 10));
    EXPECT_TRUE(model.pillRect.value().isNull());
}

TEST(TimedViewStates, Transactions)
{
    EXPECT_EQ(TimedViewStates::hudTransaction(false), VeskMotion::surface);
    EXPECT_EQ(TimedViewStates::hudTransaction(true), VeskMotion::reduced);
    // With the first flag set there is no animation to return. With it clear, the second flag
    // chooses reduced motion over the content-out spring.
    EXPECT_FALSE(TimedViewStates::homeTransaction(true, false));
    EXPECT_EQ(TimedViewStates::homeTransaction(false, false), TimedViewStates::contentOutSpring());
    EXPECT_EQ(TimedViewStates::homeTransaction(false, true), VeskMotion::reduced);
}

} // namespace vesk::test::timed_view_states_test
