// The background queue as a scheduler: delayed work runs on the queue's thread, in due order,
// and cancelled work never runs.
#include "vesk/core/SerialQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <future>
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

} // namespace vesk::test::serial_queue_test
