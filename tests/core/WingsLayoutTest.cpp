/*
 * Checks how activities are shared out between the left and right wing, and how they are ordered
 * for the island and the wings. WingsContent::build takes a list and yields two sides and an
 * unread count; the table shows which side a kind goes to first, when it spills over and when it
 * is left out. The two ordering functions are checked against fixed lists, then over every
 * permutation of six activities. Activities carry fixed dates, so nothing depends on the clock.
 */
#include "vesk/core/WingsLayout.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace vesk::test::wings_layout_test {

using namespace vesk;

namespace {

const QDateTime epoch = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

// All share one category and one date, so the layout cases differ only in kind, state,
// re-announcing and position in the list.
Activity make(const QString& id, ActivityKind kind, ActivityState state = ActivityState::active,
              bool reannouncing = false)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.category = ActivityCategory::live;
    a.state = state;
    a.reannouncing = reannouncing;
    a.createdAt = epoch;
    a.updatedAt = epoch;
    return a;
}

// Reduces a result to its ids, in order, for comparison.
QStringList ids(const QList<Activity>& list)
{
    QStringList out;
    for (const Activity& a : list)
        out.append(a.id);
    return out;
}

const ActivityState emergingNeck = ActivityState::emerging(EmergeBeat::neck);

// The expected sides list ids in order. The unread count covers missed notifications, including
// those that get no place.
struct BuildCase {
    const char* name;
    QList<Activity> input;
    QStringList left;
    QStringList right;
    int unread;
};

} // namespace

TEST(WingsLayout, PlacesByKindSideAndCapacity)
{
    using K = ActivityKind;
    // Each side holds two units: music takes two, the other placed kinds one. A call leaves one
    // unit free on the left, so music after it moves to the right as a whole. Four screenshots
    // fill both sides and the fifth has no place. Timers, downloads and missed activities start on
    // the right: a missed call and notification fill it, the missed download spills left, and the
    // unread count is 1 because only the notification counts.
    const QList<BuildCase> cases{
        {"one-unit kinds fill the left, the rest goes right",
         {make("call", K::call), make("shot", K::screenshot), make("rec", K::recording)},
         {"call", "shot"}, {"rec"}, 0},
        {"music takes a whole side",
         {make("music", K::music), make("shot", K::screenshot)}, {"music"}, {"shot"}, 0},
        {"music no longer fits beside a call",
         {make("call", K::call), make("music", K::music)}, {"call"}, {"music"}, 0},
        {"music in its entrance is not placed",
         {make("m1", K::music, emergingNeck), make("m2", K::music, ActivityState::visible),
          make("m3", K::music, ActivityState::returning), make("m4", K::music, ActivityState::emerging(EmergeBeat::signal))},
         {}, {}, 0},
        {"re-announcing music is placed whatever its state",
         {make("music", K::music, ActivityState::visible, true)}, {"music"}, {}, 0},
        {"a returning timer is placed, an entering one only when re-announcing",
         {make("t1", K::timer, ActivityState::returning), make("t2", K::timer, ActivityState::visible),
          make("t3", K::timer, emergingNeck), make("t4", K::timer, ActivityState::visible, true)},
         {}, {"t1", "t4"}, 0},
        {"a timer goes left once the right is full",
         {make("dl", K::download), make("tray", K::fileTray), make("timer", K::timer)}, {"timer"}, {"dl", "tray"}, 0},
        {"five one-unit activities: the fifth is left out",
         {make("s1", K::screenshot), make("s2", K::screenshot), make("s3", K::screenshot), make("s4", K::screenshot),
          make("s5", K::screenshot)},
         {"s1", "s2"}, {"s3", "s4"}, 0},
        {"only the first missed notification is placed, all count as unread",
         {make("n1", K::notification, ActivityState::missed), make("n2", K::notification, ActivityState::missed),
          make("n3", K::notification, ActivityState::missed)},
         {}, {"n1"}, 3},
        {"a missed call goes right",
         {make("missed-call", K::call, ActivityState::missed)}, {}, {"missed-call"}, 0},
        {"missed activities of other kinds are each placed, then spill left",
         {make("c1", K::call, ActivityState::missed), make("n1", K::notification, ActivityState::missed),
          make("d1", K::download, ActivityState::missed)},
         {"d1"}, {"c1", "n1"}, 1},
        {"kinds that never take a wing",
         {make("n", K::notification, ActivityState::visible), make("b", K::battery), make("ai", K::ai),
          make("w", K::welcome)},
         {}, {}, 0},
        {"nothing given", {}, {}, {}, 0},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WingsContent wings = WingsContent::build(c.input);
        // Joined into one string, so a failure prints the ids in readable form and order counts
        // too.
        EXPECT_EQ(ids(wings.left).join(',').toStdString(), c.left.join(',').toStdString());
        EXPECT_EQ(ids(wings.right).join(',').toStdString(), c.right.join(',').toStdString());
        EXPECT_EQ(wings.unread, c.unread);
    }
}

// Transient and notification share a rank without being equal. Each category must still come out
// in date order, whatever the interleaving of the two, and the result must not depend on anything
// but the input order.
TEST(WingsLayout, OrdersByRankThenDateWithinEachCategory)
{
    // The two numbers are seconds after the epoch, for creation and for the last update.
    auto at = [](const QString& id, ActivityCategory category, int created, int updated) {
        Activity a = make(id, ActivityKind::notification);
        a.category = category;
        a.createdAt = epoch.addSecs(created);
        a.updatedAt = epoch.addSecs(updated);
        return a;
    };
    using C = ActivityCategory;
    // Five entries share a rank, alternating between transient and notification. In both expected
    // results each category keeps its places in that alternation and only the entries within it
    // move. That is why n-new, updated at 8, stands between t-new and t-same, both updated at 9:
    // dates are not compared across the two categories.
    const QList<Activity> input{
        at("t-old", C::transient, 1, 5),   at("n-mid", C::notification, 2, 7), at("amb", C::ambient, 0, 0),
        at("t-new", C::transient, 3, 9),   at("crit", C::critical, 9, 1),      at("n-new", C::notification, 4, 8),
        at("t-same", C::transient, 3, 9),
    };

    // Island order: most recently updated first within a category; equal dates keep list order.
    EXPECT_EQ(ids(inIslandOrder(input)), (QStringList{"crit", "t-new", "n-new", "t-same", "n-mid", "t-old", "amb"}));
    // Wings order: earliest created first within a category.
    EXPECT_EQ(ids(inWingsOrder(input)), (QStringList{"crit", "t-old", "n-mid", "t-new", "n-new", "t-same", "amb"}));

    // Whatever the input order: ranks ascend and each category is in date order.
    QList<Activity> sample = input;
    // Takes out the ambient entry; the critical one stays, so ranks still have something to sort.
    sample.removeAt(2); // six are enough to mix both rank-3 categories every way
    // Must start ascending: next_permutation stops after the last arrangement in sorted order, so
    // a later start would skip some of the 720.
    QList<int> order{0, 1, 2, 3, 4, 5};
    do {
        QList<Activity> shuffled;
        for (int i : order)
            shuffled.append(sample[i]);
        for (const bool island : {true, false}) {
            const QList<Activity> out = island ? inIslandOrder(shuffled) : inWingsOrder(shuffled);
            // The size is checked first, as a lost or doubled entry could still leave the rest in
            // order.
            ASSERT_EQ(out.size(), sample.size());
            for (qsizetype i = 1; i < out.size(); ++i)
                ASSERT_LE(rank(out[i - 1].category), rank(out[i].category));
            // Every pair is compared, not just neighbours, since an entry of the other category
            // may stand between two of the same one.
            for (qsizetype i = 0; i < out.size(); ++i)
                for (qsizetype j = i + 1; j < out.size(); ++j)
                    if (out[i].category == out[j].category) {
                        // Equal dates must pass, as t-new and t-same share both of theirs; the
                        // order of such ties is pinned by the fixed lists above.
                        if (island)
                            ASSERT_GE(out[i].updatedAt, out[j].updatedAt);
                        else
                            ASSERT_LE(out[i].createdAt, out[j].createdAt);
                    }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

} // namespace vesk::test::wings_layout_test
