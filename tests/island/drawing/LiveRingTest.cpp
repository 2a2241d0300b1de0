/*
 * Checks a countdown ring at three levels: the functions that turn a timer into an elapsed
 * fraction, the geometry of the arc, and the live widget painted into an image. The widget tests
 * that involve time hand in a manual scheduler and a manual clock, so a tick comes only when a
 * test advances them. Ticking needs both a running timer and a shown widget, which is why the
 * order of update, show and hide matters.
 */
#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/LiveRing.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vesk::test::live_ring_test {

using namespace vesk;

namespace {

// A negative left puts the end date in the past: -5 gives an end 5000 ms before now.
TimerInfo running(double duration, double left, const QDateTime& now)
{
    TimerInfo t;
    t.duration = duration;
    t.endDate = now.addMSecs(qint64(left * 1000));
    return t;
}

} // namespace

TEST(LiveRing, ElapsedFractionFollowsTheTimer)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // The 999 s left contradict the pause on purpose: the expected 0.75 is (120 - 30) / 120, so a
    // paused timer must ignore its end date.
    TimerInfo paused = running(120, 999, now);
    paused.pausedRemaining = 30;
    struct Case {
        const char* name;
        TimerInfo info;
        bool completed;
        double fraction;
        bool moving;
    };
    // The first case is (60 - 15) / 60 = 0.75. With no duration the fraction stays 0 instead of
    // dividing by zero, yet the timer still counts as moving while its end date lies ahead.
    const Case cases[] = {
        {"60 s with 15 left", running(60, 15, now), false, 0.75, true},
        {"paused 30 of 120", paused, false, 0.75, false},
        {"completed", running(60, 30, now), true, 1.0, false},
        {"end date passed", running(60, -5, now), false, 1.0, false},
        {"no duration, no time left", running(0, 0, now), false, 0.0, false},
        {"no duration, time left", running(0, 10, now), false, 0.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LiveRing::elapsedFraction(c.info, c.completed, now), c.fraction) << c.name;
        EXPECT_EQ(LiveRing::isRunning(c.info, c.completed, now), c.moving) << c.name;
    }
    // Constant speed: halfway through the 15 s left, 0.875.
    EXPECT_DOUBLE_EQ(LiveRing::elapsedFraction(running(60, 15, now), false, now.addMSecs(7500)), 0.875);
}

TEST(LiveRing, ArcRunsClockwiseFromTwelve)
{
    const QRectF bounds(0, 0, 40, 40);
    // A stroke is centred on its path, so the rectangle is inset by half the width, 2 on each
    // side, to keep the outer edge within the bounds.
    EXPECT_EQ(LiveRing::ringRect(bounds, 4), QRectF(2, 2, 36, 36));
    const QPainterPath quarter = LiveRing::arcPath(bounds, 4, 0.25);
    EXPECT_NEAR(quarter.elementAt(0).x, 20, 1e-6); // twelve o'clock
    EXPECT_NEAR(quarter.elementAt(0).y, 2, 1e-6);
    EXPECT_NEAR(quarter.currentPosition().x(), 38, 1e-6); // three o'clock
    EXPECT_NEAR(quarter.currentPosition().y(), 20, 1e-6);
    EXPECT_TRUE(LiveRing::arcPath(bounds, 4, 0).isEmpty());
}

TEST(LiveRing, DrawsTrackAndArcAndTicksOnlyWhileRunningAndShown)
{
    ManualScheduler scheduler;
    ManualClock clock;
    LiveRing ring(nullptr, scheduler, clock.clock());
    ring.update({running(60, 45, clock.now()), false, 40, 4, QColor(255, 0, 0)});
    EXPECT_EQ(ring.sizeHint(), QSize(40, 40));
    ring.resize(40, 40);
    EXPECT_FALSE(ring.isTicking()); // not shown yet
    ring.show();
    EXPECT_TRUE(ring.isTicking());
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.25);

    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    ring.render(&img);
    const QColor arc = img.pixelColor(32, 8);    // half past one o'clock: inside the first quarter
    const QColor track = img.pixelColor(2, 20);  // nine o'clock: track only
    EXPECT_GT(arc.red(), 200);
    EXPECT_LT(arc.green(), 40);
    EXPECT_GT(track.alpha(), 20);
    EXPECT_LT(track.alpha(), 80);

    // The tick follows the clock; the ring reaches full at the end date and stops ticking.
    for (int i = 0; i < 2000 && ring.isTicking(); ++i) {
        // The clock moves before the scheduler, so a tick that fires in this round already reads
        // the new time.
        clock.advance(0.25);
        scheduler.advance(0.25);
    }
    // The loop's cap turns a ring that never stops into a failure here instead of a hang.
    EXPECT_FALSE(ring.isTicking());
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 1.0);

    // A hidden ring does not tick.
    ring.update({running(60, 45, clock.now()), false, 40, 4, QColor(255, 0, 0)});
    EXPECT_TRUE(ring.isTicking());
    ring.hide();
    EXPECT_FALSE(ring.isTicking());
}

TEST(LiveRing, PausedCompletedAndUnchangedUpdatesDoNotTick)
{
    ManualScheduler scheduler;
    ManualClock clock;
    LiveRing ring(nullptr, scheduler, clock.clock());
    // The ring is shown before it gets any data, so a missing tick below cannot be due to the
    // widget being hidden.
    ring.resize(20, 20);
    ring.show();
    TimerInfo paused = running(120, 500, clock.now());
    paused.pausedRemaining = 30;
    ring.update({paused, false, 20, 2, Qt::white});
    EXPECT_FALSE(ring.isTicking());
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.75);
    // Half the time is left, but the completed flag wins and the ring is full.
    ring.update({running(60, 30, clock.now()), true, 20, 2, Qt::white});
    EXPECT_FALSE(ring.isTicking());
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 1.0);

    const LiveRing::Config live{running(60, 30, clock.now()), false, 20, 2, Qt::white};
    ring.update(live);
    // The pending count is compared because a second tick scheduled beside the first would still
    // leave isTicking() true.
    const std::size_t pending = scheduler.pendingCount();
    ring.update(live); // the same data again leaves the running tick alone
    EXPECT_EQ(scheduler.pendingCount(), pending);
}

TEST(LiveRing, ZeroWidthDrawsNothing)
{
    ManualScheduler scheduler;
    LiveRing ring(nullptr, scheduler);
    ring.update({TimerInfo{}, true, 0, 2, Qt::white});
    EXPECT_EQ(ring.sizeHint(), QSize(0, 0));
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // The size hint does not by itself resize a widget that is in no layout and not shown, so the
    // size is set here.
    ring.resize(0, 0);
    ring.render(&img);
    EXPECT_EQ(ring.paintCount(), 0);
}

} // namespace vesk::test::live_ring_test
