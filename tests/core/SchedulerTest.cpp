#include "vesk/core/Scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace vesk;

TEST(ManualScheduler, RunsDueWorkInTimeThenSchedulingOrder)
{
    ManualScheduler s;
    std::vector<std::string> ran;
    s.schedule(1.0, [&] { ran.push_back("first 1.0"); });
    s.schedule(1.0, [&] { ran.push_back("second 1.0"); });
    s.schedule(0.5, [&] { ran.push_back("0.5"); });
    s.advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.5", "first 1.0", "second 1.0"}));
    EXPECT_DOUBLE_EQ(s.now(), 1.0);
}

TEST(ManualScheduler, WorkScheduledWhileAdvancingRunsWhenDueByTheTarget)
{
    ManualScheduler s;
    std::vector<double> ran;
    s.schedule(0.5, [&] {
        s.schedule(0.3, [&] { ran.push_back(s.now()); });
        s.schedule(0.6, [&] { ran.push_back(s.now()); });
    });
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
    for (const Case c : {Case{1.0 + 1e-10, true}, Case{1.0 + 1e-6, false}}) {
        ManualScheduler s;
        bool ran = false;
        s.schedule(c.delay, [&] { ran = true; });
        s.advance(1.0);
        EXPECT_EQ(ran, c.runs) << c.delay;
    }
}

TEST(ManualScheduler, AdvancingByZeroRunsPastDueWorkAndKeepsTheClock)
{
    ManualScheduler s;
    s.advance(2.0);
    int ran = 0;
    s.schedule(-1.0, [&] { ++ran; });
    s.schedule(0.0, [&] { ++ran; });
    s.schedule(0.1, [&] { ++ran; });
    s.advance(0);
    EXPECT_EQ(ran, 2);
    EXPECT_DOUBLE_EQ(s.now(), 2.0);
}

TEST(MainQueueScheduler, NegativeAndNaNDelaysRunAtTheNextTurn)
{
    MainQueueScheduler s;
    int ran = 0;
    s.schedule(-1.0, [&] { ++ran; });
    s.schedule(std::nan(""), [&] { ++ran; });
    EXPECT_EQ(ran, 0); // never synchronously
    QElapsedTimer t;
    t.start();
    while (ran < 2 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ran, 2);
}
