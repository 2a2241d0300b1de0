// The background queue as a scheduler: delayed work runs on the queue's thread, in due order,
// and cancelled work never runs. Reads off the main thread given up: nothing waits for them.
#include "vesk/core/BackgroundReads.h"
#include "vesk/core/SerialQueue.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace vesk::test::serial_queue_test {

using namespace vesk;
using namespace vesk::test;

TEST(SerialQueue, DelayedWorkRunsOnTheQueueInDueOrder)
{
    SerialQueue queue("test-queue");
    std::vector<std::string> ran; // written on the queue only
    std::thread::id where;
    std::promise<void> last;
    ScheduledWork later, sooner, withdrawn, end;
    queue.sync([&] {
        later = queue.schedule(0.06, [&] { ran.push_back("later"); });
        sooner = queue.schedule(0.02, [&] {
            ran.push_back("sooner");
            where = std::this_thread::get_id();
        });
        withdrawn = queue.schedule(0.01, [&] { ran.push_back("withdrawn"); });
        withdrawn.cancel();
        end = queue.schedule(0.1, [&] { last.set_value(); });
    });
    queue.async([&] { ran.push_back("at once"); });
    ASSERT_EQ(last.get_future().wait_for(std::chrono::milliseconds(patienceMs)), std::future_status::ready);
    queue.sync([&] {
        EXPECT_EQ(ran, (std::vector<std::string>{"at once", "sooner", "later"}));
        EXPECT_EQ(where, std::this_thread::get_id());
        EXPECT_FALSE(sooner.isPending());
    });
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST(SerialQueue, EndsWithoutWaitingForDelayedWork)
{
    bool ran = false;
    ScheduledWork pending;
    {
        SerialQueue queue("test-queue");
        queue.sync([&] { pending = queue.schedule(3600, [&] { ran = true; }); });
    }
    EXPECT_FALSE(ran);
}

namespace {

// A job that holds its thread until the test lets it go, as a read blocked in the kernel would.
struct Held {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released{release.get_future().share()};
    std::shared_ptr<std::promise<void>> left = std::make_shared<std::promise<void>>();
    std::future<void> leftOnce = left->get_future();
    std::function<void()> job()
    {
        return [this, released = released, left = left] {
            entered.set_value();
            released.wait();
            left->set_value();
        };
    }
};

} // namespace

// Given up while a job is held: what waits behind it is dropped, a sync returns, and the queue's
// end returns at once; the held job still ends on its own once let go.
TEST(SerialQueue, AnAbandonedQueueWaitsForNothing)
{
    Held held;
    auto ranAfter = std::make_shared<std::atomic<bool>>(false);
    {
        SerialQueue queue("test-queue");
        queue.async(held.job());
        held.entered.get_future().wait();
        queue.async([ranAfter] { *ranAfter = true; });
        queue.abandon();
        queue.sync([ranAfter] { *ranAfter = true; }); // returns: the job never runs
        queue.async([ranAfter] { *ranAfter = true; });
    } // the queue's end: nothing is joined
    EXPECT_FALSE(*ranAfter);
    held.release.set_value();
    ASSERT_EQ(held.leftOnce.wait_for(std::chrono::milliseconds(patienceMs)), std::future_status::ready);
    EXPECT_FALSE(*ranAfter);
}

// Reads answer on the main thread while wanted; given up (or gone) with one held, nothing waits,
// and neither it nor the ones behind it answer, even once let go.
TEST(BackgroundReads, AnswerOnTheMainThreadUntilGivenUp)
{
    {
        BackgroundReads reads("test-reads");
        std::thread::id workedOn, answeredOn;
        bool answered = false;
        reads.run([&] { workedOn = std::this_thread::get_id(); },
                  [&] {
                      answeredOn = std::this_thread::get_id();
                      answered = true;
                  });
        const QDeadlineTimer deadline(patienceMs);
        while (!answered && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(answered);
        EXPECT_EQ(answeredOn, std::this_thread::get_id());
        EXPECT_NE(workedOn, std::this_thread::get_id());
    }

    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "given up");
        Held held;
        auto answers = std::make_shared<int>(0);
        auto reads = std::make_unique<BackgroundReads>("test-reads");
        reads->run(held.job(), [answers] { ++*answers; });
        held.entered.get_future().wait();
        reads->run([] {}, [answers] { ++*answers; });
        if (gone)
            reads.reset();
        else
            reads->abandon();
        held.release.set_value();
        ASSERT_EQ(held.leftOnce.wait_for(std::chrono::milliseconds(patienceMs)), std::future_status::ready);
        ASSERT_TRUE(queuedCallsRan());
        EXPECT_EQ(*answers, 0);
    }
}

} // namespace vesk::test::serial_queue_test
