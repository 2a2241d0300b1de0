/*
 * Checks the order in which a property tells its observers and stores a value, and how long an
 * observer lives. subscribe reports the current value at once, while observe reports later changes
 * only; both return a subscription that keeps the observer registered until it is reset. Some
 * tests change the property or its subscriptions from inside an observer, while an announcement is
 * still under way.
 */
#include "vesk/core/Published.h"

#include <gtest/gtest.h>

namespace vesk::test::published_test {

using namespace vesk;

TEST(Published, AnnouncesTheNewValueBeforeStoringIt)
{
    Published<int> p(1);
    std::vector<std::pair<int, int>> seen; // (announced, stored at that moment)
    auto sub = p.subscribe([&](const int& v) { seen.emplace_back(v, p.value()); });
    p.set(2);
    // Subscribing gives {1, 1}; set(2) gives {2, 1}, because value() still returns the old value
    // while observers are told.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
    EXPECT_EQ(p.value(), 2);
}

TEST(Published, SetIfChangedAndCancellation)
{
    Published<int> p(1);
    int calls = 0;
    auto sub = p.observe([&](const int&) { ++calls; });
    EXPECT_FALSE(p.setIfChanged(1));
    EXPECT_TRUE(p.setIfChanged(3));
    EXPECT_EQ(calls, 1);
    sub.reset();
    p.set(4);
    EXPECT_EQ(calls, 1);
}

TEST(Published, ObserverMayCancelAnotherWhileBeingTold)
{
    Published<int> p;
    Subscription second;
    int secondCalls = 0;
    // This observer registered first, so it is told first and removes the second before its turn
    // in the same announcement.
    auto first = p.observe([&](const int&) { second.reset(); });
    second = p.observe([&](const int&) { ++secondCalls; });
    p.set(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(Published, SubscriptionMayOutliveTheProperty)
{
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> observerHeld = held;
    Subscription sub;
    {
        Published<int> p;
        // The capture takes over the only strong reference, so the weak pointer expires exactly
        // when the observer is destroyed.
        sub = p.observe([held = std::move(held)](const int&) {});
    }
    EXPECT_FALSE(observerHeld.expired()) << "the subscription still holds its observer";
    sub.reset(); // must not touch the destroyed property
    EXPECT_TRUE(observerHeld.expired()) << "the observer goes with the subscription";
}

TEST(Published, ANewerValueSetWhileAnnouncingWins)
{
    Published<int> p(0);
    std::vector<int> firstSaw, lastSaw;
    auto first = p.observe([&](const int& v) {
        firstSaw.push_back(v);
        // The inner set announces 2 to both observers and stores it. Back in the outer set, 1 must
        // neither reach the last observer nor overwrite 2. The check on v stops the recursion.
        if (v == 1)
            p.set(2); // reacts by setting a newer value
    });
    auto last = p.observe([&](const int& v) { lastSaw.push_back(v); });
    p.set(1);
    EXPECT_EQ(p.value(), 2);
    EXPECT_EQ(firstSaw, (std::vector<int>{1, 2}));
    EXPECT_EQ(lastSaw, (std::vector<int>{2})); // never told of the superseded value
}

} // namespace vesk::test::published_test
