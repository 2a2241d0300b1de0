/*
 * Exercises two schedulers with the same handle rules: one whose clock moves only when a test
 * advances it, and one that runs work from the Qt event loop. Scheduling returns a handle that
 * owns the work, so dropping or reassigning it cancels, while detaching lets the work run without
 * one. Tests on the manual clock can expect exact order and times; those on the event loop wait
 * with a time limit and check bounds.
 */
#include "vesk/core/Scheduler.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vesk::test::scheduler_test {

using namespace vesk;

TEST(ManualScheduler, RunsDueWorkInTimeThenSchedulingOrder)
{
    ManualScheduler s;
    std::vector<std::string> ran;
    // Without detach the temporary handle would be destroyed at the end of the statement and
    // cancel the work.
    s.schedule(1.0, [&] { ran.push_back("first 1.0"); }).detach();
    s.schedule(1.0, [&] { ran.push_back("second 1.0"); }).detach();
    s.schedule(0.5, [&] { ran.push_back("0.5"); }).detach();
    s.advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.5", "first 1.0", "second 1.0"}));
    EXPECT_DOUBLE_EQ(s.now(), 1.0);
}

TEST(ManualScheduler, WorkScheduledWhileAdvancingRunsWhenDueByTheTarget)
{
    ManualScheduler s;
    std::vector<double> ran;
    s.schedule(0.5, [&] {
        // This runs with the clock at 0.5, not at the target of 1.0, so the new delays count from
        // there. 0.5 + 0.3 = 0.8 falls within the same advance; 0.5 + 0.6 = 1.1 has to wait for
        // the next one, which ends at 1.2.
        s.schedule(0.3, [&] { ran.push_back(s.now()); }).detach();
        s.schedule(0.6, [&] { ran.push_back(s.now()); }).detach();
    }).detach();
    s.advance(1.0);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_NEAR(ran[0], 0.8, 1e-12);
    s.advance(0.2);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_NEAR(ran[1], 1.1, 1e-12);
}

TEST(ManualScheduler, ToleranceAtTheTarget)
{
    struct Case {
        double delay;
        bool runs;
    };
    // Work due a hair after the target still runs, which absorbs rounding in added-up times: 1e-10
    // late is accepted, 1e-6 is not.
    for (const Case c : {Case{1.0 + 1e-10, true}, Case{1.0 + 1e-6, false}}) {
        ManualScheduler s;
        bool ran = false;
        s.schedule(c.delay, [&] { ran = true; }).detach();
        s.advance(1.0);
        EXPECT_EQ(ran, c.runs) << c.delay;
    }
}

TEST(ManualScheduler, AdvancingByZeroRunsPastDueWorkAndKeepsTheClock)
{
    ManualScheduler s;
    s.advance(2.0);
    int ran = 0;
    // With the clock at 2.0 this is due at 1.0, already past. It runs at the next advance without
    // turning the clock back, while the 0.1 delay is due at 2.1 and stays pending.
    s.schedule(-1.0, [&] { ++ran; }).detach();
    s.schedule(0.0, [&] { ++ran; }).detach();
    s.schedule(0.1, [&] { ++ran; }).detach();
    s.advance(0);
    EXPECT_EQ(ran, 2);
    EXPECT_DOUBLE_EQ(s.now(), 2.0);
}

TEST(ManualScheduler, AHandleCancelsBeforeDuringAndAfterAdvance)
{
    ManualScheduler s;
    std::vector<std::string> ran;
    // Cancelled before the advance: never runs and no longer counts as pending.
    ScheduledWork before = s.schedule(1.0, [&] { ran.push_back("before"); });
    before.cancel();
    EXPECT_FALSE(before.isPending());
    // Cancelled during the advance by work that runs first.
    ScheduledWork during = s.schedule(2.0, [&] { ran.push_back("during"); });
    // Both times lie inside the single advance below, so cancelling at 1.5 must still stop work
    // due at 2.0 that the advance has not reached.
    s.schedule(1.5, [&] { during.cancel(); }).detach();
    // Dropped handle: destruction cancels.
    { ScheduledWork dropped = s.schedule(0.5, [&] { ran.push_back("dropped"); }); }
    ScheduledWork kept = s.schedule(3.0, [&] { ran.push_back("kept"); });
    // The three are "during", the work that cancels it, and "kept"; "before" and "dropped" have
    // already left the count.
    EXPECT_EQ(s.pendingCount(), 3u);
    s.advance(3.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
    // Cancelling after it ran changes nothing.
    EXPECT_FALSE(kept.isPending());
    kept.cancel();
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualScheduler, MovingAHandleKeepsTheWorkAndReassigningCancelsTheOld)
{
    ManualScheduler s;
    std::vector<std::string> ran;
    ScheduledWork a = s.schedule(1.0, [&] { ran.push_back("a"); });
    ScheduledWork b = std::move(a);
    // The moved-from handle is empty, so its destruction cannot cancel work that now belongs to
    // the other handle.
    EXPECT_FALSE(a.isPending());
    EXPECT_TRUE(b.isPending());
    b = s.schedule(1.0, [&] { ran.push_back("b"); }); // replaces (and cancels) "a"
    s.advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"b"}));
}

TEST(MainQueueScheduler, WorkNeverRunsBeforeItsDelayAndACancelledOneNeverRuns)
{
    MainQueueScheduler s;
    QElapsedTimer t;
    t.start();
    qint64 ranAt = -1;
    bool cancelledRan = false;
    // The timer starts before scheduling, so the measured time covers the whole delay: 0.2 s is
    // 200,000,000 ns. The cancelled work was due at 0.05 s, so it would have shown up well before
    // this wait ends.
    ScheduledWork w = s.schedule(0.2, [&] { ranAt = t.nsecsElapsed(); });
    ScheduledWork c = s.schedule(0.05, [&] { cancelledRan = true; });
    c.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranAt >= 0; }, test::patienceMs));
    EXPECT_GE(ranAt, 200'000'000);
    EXPECT_FALSE(cancelledRan);
}

TEST(MainQueueScheduler, NegativeAndNaNDelaysRunAtTheNextTurn)
{
    MainQueueScheduler s;
    int ran = 0;
    s.schedule(-1.0, [&] { ++ran; }).detach();
    // NaN compares false with every number, so a plain test for a negative delay would not catch
    // it.
    s.schedule(std::nan(""), [&] { ++ran; }).detach();
    EXPECT_EQ(ran, 0); // never synchronously
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, test::patienceMs));
    EXPECT_EQ(ran, 2);
}

// A burst that falls due at once runs in scheduling order, a slice of time per turn of the loop:
// what was posted meanwhile runs between the slices, long before the burst ends.
TEST(MainQueueScheduler, ABurstDueAtOnceRunsInOrderOverSeveralTurns)
{
    MainQueueScheduler s;
    constexpr int count = 200;
    std::vector<int> ran;
    int ranWhenPostedRan = -1;
    // Keeps the handles alive through the wait; letting one go would cancel its item.
    std::vector<ScheduledWork> work;
    for (int i = 0; i < count; ++i)
        work.push_back(s.schedule(0.01, [&, i] {
            // The first item posts a queued call that notes how many items have run. It can only
            // be delivered once control returns to the event loop.
            if (i == 0)
                QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ranWhenPostedRan = int(ran.size()); }, Qt::QueuedConnection);
            ran.push_back(i);
            QElapsedTimer busy;
            busy.start();
            // Each item spins for about a millisecond, so 200 items take roughly 0.2 s, too long
            // for one slice.
            while (busy.elapsed() < 1) {
            }
        }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == std::size_t(count); }, test::patienceMs));
    std::vector<int> expected(count);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected);
    // A burst run in a single turn would let the posted call in only after all 200 items; a count
    // between 0 and 200 proves the loop got a turn in between.
    EXPECT_GT(ranWhenPostedRan, 0);
    EXPECT_LT(ranWhenPostedRan, count);
}

TEST(MainQueueScheduler, APollRunsOnceWithinItsAllowanceAndACancelledOneNeverRuns)
{
    MainQueueScheduler s;
    QElapsedTimer t;
    t.start();
    int ran = 0;
    qint64 ranAt = -1;
    bool cancelledRan = false;
    ScheduledWork w = s.schedulePoll(0.2, [&] {
        ++ran;
        ranAt = t.nsecsElapsed();
    });
    // Polls follow the same handle rules as other scheduled work, so a cancel before the due time
    // is final.
    ScheduledWork c = s.schedulePoll(0.05, [&] { cancelledRan = true; });
    c.cancel();
    ScheduledWork tiny = s.schedulePoll(-1.0, [&] { ++ran; }); // below the coarse range: precise
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, test::patienceMs));
    // Unlike ordinary work, a poll may come early: 5 % of 0.2 s is 0.01 s, which leaves 0.19 s or
    // 190,000,000 ns as the floor.
    EXPECT_GE(ranAt, 190'000'000); // 5 % early at most
    EXPECT_FALSE(w.isPending());
    EXPECT_FALSE(cancelledRan);
}

} // namespace vesk::test::scheduler_test
