/*
 * Checks what the compact strip and the minimal glyph show for each kind of activity, and when a
 * timer's text changes. Activities are built around the fixed instant t0, and Clocked hands the
 * views an environment whose clock starts there and moves with the scheduler. The kind and state
 * of an activity choose the leading and trailing views and the value text. A timer's text rounds
 * the remaining time up and changes 0.02 s after each whole second, which is why the tests step to
 * either side of that moment.
 */
#include "vesk/island/drawing/LiveRing.h"
#include "vesk/island/views/ClockText.h"
#include "vesk/island/views/CompactContent.h"
#include "vesk/island/views/PlaceholderActivityView.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesk::test::compact_content_test {

using namespace vesk;
using namespace vesk::IslandCompact;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

Activity make(ActivityKind kind, ActivityState state = ActivityState::active)
{
    Activity a;
    a.id = QStringLiteral("a");
    a.kind = kind;
    a.title = QStringLiteral("A");
    a.icon = QStringLiteral("timer");
    a.state = state;
    a.createdAt = t0;
    return a;
}

// `remaining` is counted from t0 and may be negative for a timer that has already run out. It is
// stored in milliseconds, so 6.5 becomes an end date 6500 ms after t0.
Activity timer(double remaining, std::optional<double> paused = std::nullopt, ActivityState state = ActivityState::active)
{
    Activity a = make(ActivityKind::timer, state);
    TimerInfo info;
    info.duration = 600;
    info.endDate = t0.addMSecs(qint64(remaining * 1000));
    info.pausedRemaining = paused;
    a.payload = info;
    return a;
}

// The scheduler comes first because the environment points to it and takes its clock from it. One
// advance therefore moves both the time and the pending calls.
struct Clocked {
    ManualScheduler scheduler;
    Environment env{&scheduler, scheduler.clockFrom(t0), nullptr};
};

} // namespace

TEST(CompactContent, DownloadPercent)
{
    auto download = [](std::optional<double> progress, ActivityState state = ActivityState::active) {
        Activity a = make(ActivityKind::download, state);
        a.progress = progress;
        return downloadPercentText(a);
    };
    EXPECT_EQ(download(0.004), QStringLiteral("0%"));
    // The percentage is rounded to the nearest whole number, with halves going up: 0.4 gives 0%
    // and 0.5 gives 1%.
    EXPECT_EQ(download(0.005), QStringLiteral("1%"));
    EXPECT_EQ(download(std::nullopt), QStringLiteral("0%"));
    // A completed download reads 100% whatever progress was last reported. Otherwise progress is
    // limited to 0 to 1, and a missing value or NaN counts as 0.
    EXPECT_EQ(download(0.2, ActivityState::completed), QStringLiteral("100%"));
    EXPECT_EQ(download(7.0), QStringLiteral("100%"));
    EXPECT_EQ(download(std::nan("")), QStringLiteral("0%"));
}

TEST(CompactContent, TimerClockTicksJustAfterEachWholeSecond)
{
    Clocked c;
    Compact strip(timer(6.5), 32, c.env);
    strip.show();
    EXPECT_EQ(strip.valueText(), QStringLiteral("0:07"));
    EXPECT_EQ(strip.valueColor(), timerAmber());
    c.scheduler.advance(0.5); // 6.0 left exactly: the change comes 0.02 s later
    EXPECT_EQ(strip.valueText(), QStringLiteral("0:07"));
    // 0.53 s in, just past the tick at 0.52. The next steps reach 1.5 s, where 5.0 are left but
    // the tick is still to come, and then 1.521 s, just past the tick at 1.52.
    c.scheduler.advance(0.03);
    EXPECT_EQ(strip.valueText(), QStringLiteral("0:06"));
    c.scheduler.advance(0.97); // 5.0 left
    EXPECT_EQ(strip.valueText(), QStringLiteral("0:06"));
    c.scheduler.advance(0.021);
    EXPECT_EQ(strip.valueText(), QStringLiteral("0:05"));
    c.scheduler.advance(10);
    EXPECT_EQ(strip.valueText(), QStringLiteral("0:00"));
    EXPECT_EQ(c.scheduler.pendingCount(), 0u); // nothing ticks once the text cannot change
}

TEST(CompactContent, PausedAndCompletedTimers)
{
    Clocked c;
    Compact paused(timer(100, 42.2), 32, c.env);
    paused.show();
    // The paused remainder decides the text, not the end date: 42.2 rounds up to 43, although the
    // end date is 100 s away.
    EXPECT_EQ(paused.valueText(), QStringLiteral("0:43"));
    EXPECT_EQ(paused.valueColor(), timerOrange());
    // Checked before the second strip exists, since both use the same scheduler.
    EXPECT_EQ(c.scheduler.pendingCount(), 0u);

    Compact done(timer(-5, std::nullopt, ActivityState::completed), 32, c.env);
    done.show();
    EXPECT_EQ(done.valueText(), QStringLiteral("0:00"));
    EXPECT_EQ(done.valueColor(), timerAmber());
    // The cast also checks the type: it gives null if the leading view is something other than a
    // LiveRing.
    auto* ring = qobject_cast<LiveRing*>(done.leadingView());
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->config()->completed);
}

TEST(CompactContent, CellsByKind)
{
    Clocked c;
    // These kinds leave the strip empty, so code that uses a strip's cells has to expect null for
    // both.
    for (const auto kind : {ActivityKind::battery, ActivityKind::call, ActivityKind::notification, ActivityKind::screenshot,
                            ActivityKind::ai, ActivityKind::fileTray, ActivityKind::welcome}) {
        Compact strip(make(kind), 32, c.env);
        EXPECT_EQ(strip.leadingView(), nullptr);
        EXPECT_EQ(strip.trailingView(), nullptr);
        EXPECT_TRUE(strip.valueText().isEmpty());
    }
    Compact music(make(ActivityKind::music), 32, c.env);
    ASSERT_TRUE(music.leadingView());
    EXPECT_EQ(music.leadingView()->size(), QSize(16, 16));
    EXPECT_TRUE(music.trailingView());

    Compact recording(make(ActivityKind::recording), 32, c.env);
    EXPECT_TRUE(qobject_cast<ClockText*>(recording.trailingView()));
    // QRect::right() is x + width - 1, hence the extra 1: the text ends at 152, which is 12 points
    // from the end of the 164 wide strip.
    EXPECT_EQ(recording.trailingView()->geometry().right(), 164 - 12 - 1);

    Activity d = make(ActivityKind::download);
    d.progress = 0.42;
    Compact download(d, 32, c.env);
    EXPECT_EQ(download.valueText(), QStringLiteral("42%"));
    EXPECT_EQ(download.valueColor(), downloadBlue());
    EXPECT_EQ(download.sizeHint(), QSize(164, 32));
    // The glyph 12 pt from the leading end, centred in the height.
    EXPECT_EQ(download.leadingView()->geometry(), QRect(12, 9, 14, 14));
}

TEST(CompactContent, TimerTickSchedule)
{
    TimerInfo info;
    info.endDate = t0.addSecs(10);
    // At 0.5 s the last whole second was 10 left, at t0, and the next is 9 left, at 1.0 s. Adding
    // 0.02 to each gives `shownFor` and `next`.
    const TimerTick atStart = timerTick(info, false, t0.addMSecs(500)); // 9.5 left
    EXPECT_EQ(atStart.shownFor, t0.addMSecs(20));                        // the tick 0.02 after 10 left
    EXPECT_EQ(atStart.next, t0.addMSecs(1020));
    // The text is worked out for the moment of the last tick, not for the present: 9.98 left
    // rounds up to 0:10. At exactly 1.0 s this keeps 0:10 until the tick, where 9.0 left would
    // already read 0:09.
    EXPECT_EQ(timerText(info, false, atStart.shownFor), QStringLiteral("0:10"));
    info.pausedRemaining = 3;
    // A paused timer and one without an end date have no next tick, as their text cannot change by
    // itself.
    EXPECT_FALSE(timerTick(info, false, t0).next);
    EXPECT_FALSE(timerTick(TimerInfo{}, false, t0).next);
}

TEST(CompactContent, MinimalGlyphs)
{
    Clocked c;
    Minimal t(timer(30), c.env);
    EXPECT_TRUE(qobject_cast<LiveRing*>(t.content()));
    EXPECT_EQ(t.size(), QSize(15, 15));

    Minimal bell(make(ActivityKind::notification, ActivityState::missed), c.env);
    // The missed state brings the bell. The same kind in the active state, at the end of this
    // test, has no content at all.
    EXPECT_TRUE(qobject_cast<RingingBell*>(bell.content()));

    Minimal recording(make(ActivityKind::recording), c.env);
    ASSERT_TRUE(recording.content());
    // The wing glyph at 75 % about the centre.
    EXPECT_LT(recording.content()->width(), 15);

    Minimal notification(make(ActivityKind::notification), c.env);
    EXPECT_EQ(notification.content(), nullptr); // a notification has no wing glyph
}

TEST(CompactContent, RingingBellWigglesEachTimeItShows)
{
    RingingBell bell(nullptr);
    bell.show();
    QCoreApplication::processEvents();
    // The count goes up by one with each show, so hiding the bell and showing it again starts a
    // new wiggle.
    EXPECT_EQ(bell.ring(), 1);
    bell.hide();
    bell.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bell.ring(), 2);
}

} // namespace vesk::test::compact_content_test
