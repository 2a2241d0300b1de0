#include "core/ActivityTestSupport.h"
#include "vesk/core/ActivityManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vesk::test::activity_manager_test {

using namespace vesk;

namespace {

const QDateTime kEpoch = test::kActivityEpoch;

struct Rig : test::ActivityRig {
    std::vector<std::string> historyIDs() const
    {
        std::vector<std::string> ids;
        for (const Activity& h : manager.history().value())
            ids.push_back(h.id.toStdString());
        return ids;
    }
};

Activity makeActivity(const QString& id, ActivityKind kind = ActivityKind::download,
                      ActivityExpiration expiration = ActivityExpiration::untilDismissed)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.category = ActivityCategory::live;
    a.title = id;
    a.icon = QStringLiteral("arrow.down.circle");
    a.createdAt = kEpoch;
    a.updatedAt = kEpoch;
    a.expiration = expiration;
    return a;
}

// signal 0.35, emerge 0.2, hold 2.0, return 0.38.
ActivityLifecycle lifecycle(bool persists, bool endsMissed, double signal = 0.35)
{
    return ActivityLifecycle{signal, 0.2, 2.0, 0.38, persists, endsMissed};
}

const QString kID = QStringLiteral("a");

} // namespace

// Each timeline presents "a" at 0, then at each moment advances there, acts, and checks the state.
TEST(ActivityBeats, TimelinesFollowTheLifecycle)
{
    using Act = std::function<void(ActivityManager&)>;
    struct Moment {
        double at;
        Act act;
        std::string state;
    };
    struct Case {
        const char* name;
        ActivityLifecycle lifecycle;
        ActivityExpiration expiration;
        std::vector<Moment> moments;
    };
    const Act hover = [](ActivityManager& m) { m.setHovering(kID, true); };
    const Act leave = [](ActivityManager& m) { m.setHovering(kID, false); };
    const Case cases[] = {
        {"signal, persists, expires 5 s after resting",
         lifecycle(true, false),
         ActivityExpiration::afterActive(5),
         {{0, {}, "emerging(vesk.EmergeBeat.signal)"},
          {0.34, {}, "emerging(vesk.EmergeBeat.signal)"},
          {0.35, {}, "emerging(vesk.EmergeBeat.neck)"},
          {0.54, {}, "emerging(vesk.EmergeBeat.neck)"},
          {0.55, {}, "visible"},
          {2.54, {}, "visible"},
          {2.55, {}, "returning"},
          {2.92, {}, "returning"},
          {2.93, {}, "active"},
          {7.92, {}, "active"},
          {7.93, {}, "ended expired"}}},
        {"no signal beat starts at the neck",
         lifecycle(true, false, 0),
         ActivityExpiration::untilDismissed,
         {{0, {}, "emerging(vesk.EmergeBeat.neck)"}, {0.2, {}, "visible"}, {2.58, {}, "active"}, {1000, {}, "active"}}},
        {"hover while visible holds, leaving counts the whole hold again",
         lifecycle(true, false),
         ActivityExpiration::untilDismissed,
         {{1.0, hover, "visible"}, {2.55, {}, "visible"}, {4.0, leave, "visible"}, {5.99, {}, "visible"},
          {6.0, {}, "returning"}, {6.38, {}, "active"}}},
        {"hover during the neck keeps it visible with nothing pending",
         lifecycle(true, false),
         ActivityExpiration::untilDismissed,
         {{0.4, hover, "emerging(vesk.EmergeBeat.neck)"}, {0.55, {}, "visible"}, {2.99, {}, "visible"},
          {3.0, leave, "visible"}, {4.99, {}, "visible"}, {5.0, {}, "returning"}}},
        {"ends missed when nobody looks",
         lifecycle(false, true),
         ActivityExpiration::untilDismissed,
         {{2.93, {}, "missed"}, {100, {}, "missed"}}},
        {"hovered at the end of the beats is not missed",
         lifecycle(false, true),
         ActivityExpiration::untilDismissed,
         {{2.6, hover, "returning"}, {2.93, {}, "ended expired"}}},
        {"neither persisting nor missed ends expired",
         lifecycle(false, false),
         ActivityExpiration::untilDismissed,
         {{2.93, {}, "ended expired"}}},
        {"presenting again during the hold starts over",
         lifecycle(true, false),
         ActivityExpiration::untilDismissed,
         {{1.5,
           [](ActivityManager& m) { m.present(*m.activity(kID), lifecycle(true, false)); },
           "emerging(vesk.EmergeBeat.signal)"},
          {1.85, {}, "emerging(vesk.EmergeBeat.neck)"},
          {2.05, {}, "visible"},
          {2.55, {}, "visible"}, // the first hold's step finds a newer token
          {4.04, {}, "visible"},
          {4.05, {}, "returning"},
          {4.43, {}, "active"}}},
        {"send back while visible returns at once",
         lifecycle(true, false),
         ActivityExpiration::untilDismissed,
         {{1.0, [](ActivityManager& m) { m.sendBack(kID); }, "returning"}, {1.38, {}, "active"}, {3.0, {}, "active"}}},
        {"re-announcing runs the beats again from the neck",
         lifecycle(true, false),
         ActivityExpiration::untilDismissed,
         {{1.0, [](ActivityManager& m) { m.reannounce(kID, lifecycle(true, false)); }, "visible"}, // ignored
          {3.0, [](ActivityManager& m) { m.reannounce(kID, lifecycle(true, false)); },
           "emerging(vesk.EmergeBeat.neck)"},
          {3.2, {}, "visible"},
          {5.58, {}, "active"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.manager.present(makeActivity(kID, ActivityKind::download, c.expiration), c.lifecycle);
        for (const Moment& m : c.moments) {
            rig.at(m.at);
            if (m.act)
                m.act(rig.manager);
            EXPECT_EQ(rig.stateOf(kID), m.state) << "at " << m.at;
        }
    }
}

TEST(ActivityBeats, SeenFollowsTheBeats)
{
    Rig rig;
    Activity a = makeActivity(kID);
    a.seen = true;
    rig.manager.present(a, lifecycle(false, true));
    EXPECT_FALSE(rig.manager.activity(kID)->seen); // presenting clears it
    rig.at(0.55);
    EXPECT_TRUE(rig.manager.activity(kID)->seen); // the visible beat sets it
    rig.at(2.93);
    const Activity missed = *rig.manager.activity(kID);
    EXPECT_EQ(missed.state, ActivityState::missed);
    EXPECT_FALSE(missed.seen); // missed means not seen after all
}

TEST(ActivityBeats, ReannouncingFlagLastsUntilItRestsAgain)
{
    Rig rig;
    rig.manager.present(makeActivity(kID), lifecycle(true, false, 0));
    rig.at(2.58);
    rig.manager.reannounce(kID, lifecycle(true, false));
    const Activity during = *rig.manager.activity(kID);
    EXPECT_TRUE(during.reannouncing);
    EXPECT_EQ(during.updatedAt, rig.date(2.58));
    rig.at(10);
    EXPECT_EQ(rig.manager.activity(kID)->state, ActivityState::active);
    EXPECT_FALSE(rig.manager.activity(kID)->reannouncing);
}

TEST(ActivityBeats, PresentingAnOpenDetailClosesItAndRestartsTheBeats)
{
    Rig rig;
    rig.manager.present(makeActivity(kID), lifecycle(true, false));
    rig.at(1.0);
    rig.manager.openDetail(kID, 1);
    rig.manager.present(*rig.manager.activity(kID), lifecycle(true, false));
    const Activity a = *rig.manager.activity(kID);
    EXPECT_EQ(a.interaction, ActivityInteraction::none);
    EXPECT_EQ(a.state, ActivityState::emerging(EmergeBeat::signal));
    rig.at(1.55);
    EXPECT_EQ(rig.stateOf(kID), "visible");
}

TEST(ActivityBeats, CompletionEndsAfterItsDelayOrAtOnceWhenSentBack)
{
    {
        Rig rig;
        rig.manager.present(makeActivity(kID), lifecycle(true, false));
        rig.at(1.0);
        rig.manager.openDetail(kID, 0);
        rig.manager.complete(kID, ActivityCompletion{QStringLiteral("Done"), {}, {}, {}}, 2.4);
        const Activity a = *rig.manager.activity(kID);
        EXPECT_EQ(a.state, ActivityState::completed);
        EXPECT_EQ(a.interaction, ActivityInteraction::none);
        EXPECT_EQ(a.completedAt, rig.date(1.0));
        rig.at(3.39);
        EXPECT_EQ(rig.stateOf(kID), "completed");
        rig.at(3.4);
        EXPECT_EQ(rig.stateOf(kID), "ended expired");
    }
    {
        Rig rig;
        rig.manager.present(makeActivity(kID), lifecycle(true, false));
        rig.manager.complete(kID, std::nullopt, 2.4);
        rig.manager.sendBack(kID);
        EXPECT_EQ(rig.stateOf(kID), "ended dismissed");
        rig.at(5);
        EXPECT_EQ(rig.historyIDs(), std::vector<std::string>{"a"}); // the expire step found nothing
        EXPECT_EQ(rig.stateOf(kID), "ended dismissed");
    }
    {
        Rig rig;
        const std::size_t before = rig.scheduler->pendingCount();
        rig.manager.complete(QStringLiteral("nobody"), std::nullopt, 2.4);
        EXPECT_EQ(rig.scheduler->pendingCount(), before);
        EXPECT_TRUE(rig.manager.activities().value().isEmpty());
        EXPECT_TRUE(rig.manager.history().value().isEmpty());
    }
}

TEST(ActivityBeats, SendBackActsOnlyOnEnteringVisibleAndCompleted)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> setUp;
        std::string after;
    };
    const Case cases[] = {
        {"signal beat", [](Rig&) {}, "returning"},
        {"visible", [](Rig& r) { r.at(1.0); }, "returning"},
        {"completed", [](Rig& r) { r.manager.complete(kID, std::nullopt, 5); }, "ended dismissed"},
        {"returning", [](Rig& r) { r.at(2.6); }, "returning"},
        {"active", [](Rig& r) { r.at(3.0); }, "active"},
        {"interactive", [](Rig& r) { r.manager.openDetail(kID, 0); }, "interactive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.manager.present(makeActivity(kID), lifecycle(true, false));
        c.setUp(rig);
        rig.manager.sendBack(kID);
        EXPECT_EQ(rig.stateOf(kID), c.after);
    }
}

TEST(ActivityBeats, StepsDueAfterTheManagerIsGoneDoNothing)
{
    Rig rig;
    rig.manager.present(makeActivity(kID), lifecycle(true, false));
    ASSERT_GT(rig.scheduler->pendingCount(), 0u);
    rig.manager.openDetail(kID, 0);
    rig.owned.reset();
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u) << "the manager withdraws its steps when it goes";
    rig.scheduler->advance(100); // would crash under ASan if a step touched the manager
}

TEST(ActivityLifecycle, EndTakesEveryLiveCopyAndKeepsOneInHistory)
{
    Rig rig;
    Activity live = makeActivity(kID, ActivityKind::notification);
    live.state = ActivityState::missed;
    Activity earlier = live;
    earlier.state = ActivityState::dismissed;
    earlier.title = QStringLiteral("second copy");
    // The archive may hold the same identifier as live and earlier; reopening then lists it twice.
    rig.manager.restoreArchive({live}, {earlier});
    rig.manager.reopenFromHistory(kID);
    ASSERT_EQ(rig.manager.activities().value().size(), 2);

    rig.at(1);
    rig.manager.end(kID, ActivityState::dismissed);
    EXPECT_TRUE(rig.manager.activities().value().isEmpty());
    ASSERT_EQ(rig.manager.history().value().size(), 1);
    const Activity ended = rig.manager.history().value().first();
    EXPECT_EQ(ended.title, kID); // a copy of the first live entry
    EXPECT_EQ(ended.updatedAt, rig.date(1));
    EXPECT_TRUE(rig.manager.fromEarlier().isEmpty());
}

TEST(ActivityLifecycle, UpsertTakesTheIdentifierOutOfHistoryWithoutTouchingBeats)
{
    Rig rig;
    rig.manager.present(makeActivity(kID), lifecycle(true, false));
    rig.at(1.0);
    rig.manager.end(kID, ActivityState::dismissed);
    rig.manager.upsert(makeActivity(QStringLiteral("b")));
    ASSERT_EQ(rig.historyIDs(), std::vector<std::string>{"a"});

    Activity back = makeActivity(kID);
    back.progress = 0.5;
    rig.manager.upsert(back);
    EXPECT_TRUE(rig.manager.history().value().isEmpty());
    ASSERT_EQ(rig.manager.activities().value().size(), 2);
    EXPECT_EQ(rig.manager.activities().value()[1], back); // appended, stored as given

    // An update in place keeps the pending beats.
    rig.manager.present(makeActivity(QStringLiteral("c")), lifecycle(true, false));
    rig.at(2.0);
    Activity update = *rig.manager.activity(QStringLiteral("c"));
    update.progress = 0.7;
    rig.manager.upsert(update);
    EXPECT_EQ(rig.manager.activities().value()[2].progress, 0.7);
    rig.at(3.55);
    EXPECT_EQ(rig.stateOf(QStringLiteral("c")), "returning");
}

TEST(ActivityLifecycle, PublishesHistoryAndLiveListInOrder)
{
    Rig rig;
    std::vector<std::string> announced;
    auto s1 = rig.manager.activities().observe([&](const QList<Activity>&) { announced.push_back("activities"); });
    auto s2 = rig.manager.history().observe([&](const QList<Activity>&) { announced.push_back("history"); });

    rig.manager.upsert(makeActivity(kID));
    rig.manager.end(kID, ActivityState::dismissed);
    EXPECT_EQ(announced, (std::vector<std::string>{"activities", "activities", "history"}));

    announced.clear();
    rig.manager.upsert(makeActivity(kID)); // comes back from history: history first
    EXPECT_EQ(announced, (std::vector<std::string>{"history", "activities"}));
}

TEST(ActivityLifecycle, PruningKeepsTodaysNewest300AndTheNewest20Others)
{
    Rig rig;
    for (int i = 0; i < 305; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        rig.manager.upsert(makeActivity(id, ActivityKind::notification));
        rig.manager.end(id, ActivityState::dismissed);
    }
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        rig.manager.upsert(makeActivity(id, ActivityKind::music));
        rig.manager.end(id, ActivityState::expired);
    }
    std::vector<std::string> expected;
    for (int i = 24; i >= 5; --i)
        expected.push_back("m" + std::to_string(i));
    for (int i = 304; i >= 5; --i)
        expected.push_back("n" + std::to_string(i));
    EXPECT_EQ(rig.historyIDs(), expected);

    // A day later the earlier kinds are gone, the others stay.
    rig.at(24 * 3600);
    rig.manager.pruneHistory();
    expected.resize(20);
    EXPECT_EQ(rig.historyIDs(), expected);
}

TEST(ActivityLifecycle, YesterdaysEntryIsPrunedEvenAlone)
{
    Rig rig;
    rig.manager.upsert(makeActivity(kID, ActivityKind::call));
    rig.manager.end(kID, ActivityState::expired);
    rig.at(24 * 3600);
    rig.manager.pruneHistory();
    EXPECT_TRUE(rig.manager.history().value().isEmpty());
}

// The day's entries beyond the newest 300 leave the history but are told, newest first, so the
// archive can keep them; an earlier day's entries are not.
TEST(ActivityLifecycle, EntriesTheCapPushesOutAreToldNotDropped)
{
    Rig rig;
    std::vector<std::string> pushedOut;
    auto s = rig.manager.pushedOut().observe([&](const QList<Activity>& out) {
        for (const Activity& a : out)
            pushedOut.push_back(a.id.toStdString());
    });
    for (int i = 0; i < 303; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        rig.manager.upsert(makeActivity(id, ActivityKind::notification));
        rig.manager.end(id, ActivityState::dismissed);
    }
    EXPECT_EQ(pushedOut, (std::vector<std::string>{"n0", "n1", "n2"}));
    rig.at(24 * 3600);
    rig.manager.pruneHistory();
    EXPECT_EQ(pushedOut.size(), 3u) << "yesterday's entries are the archive's own day rule";
}

// A flood: with many live, the changes of one turn are stored at once (every lookup sees them)
// and announced together once the turn ends; with few, each is announced as it happens.
TEST(ActivityLifecycle, ManyLiveChangesAreAnnouncedOncePerTurn)
{
    Rig rig;
    std::vector<qsizetype> announced;
    auto s = rig.manager.activities().observe([&](const QList<Activity>& l) { announced.push_back(l.size()); });
    for (int i = 0; i < ActivityManager::gatherFrom - 1; ++i)
        rig.manager.upsert(makeActivity(QStringLiteral("d%1").arg(i)));
    EXPECT_EQ(announced.size(), size_t(ActivityManager::gatherFrom - 1));

    announced.clear();
    for (int i = 0; i < 10; ++i)
        rig.manager.present(makeActivity(QStringLiteral("n%1").arg(i), ActivityKind::notification), lifecycle(true, true, 0));
    rig.manager.end(QStringLiteral("d3"), ActivityState::dismissed);
    rig.manager.upsert(makeActivity(QStringLiteral("n20"), ActivityKind::notification));
    EXPECT_TRUE(announced.empty());
    const auto& live = rig.manager.activities().value();
    ASSERT_EQ(live.size(), ActivityManager::gatherFrom - 1 + 10);
    for (const QString id : {"n0", "n9", "n20", "d4", "d62"})
        EXPECT_EQ(rig.manager.activity(id).value_or(Activity()).id, id);
    EXPECT_FALSE(rig.manager.activity(QStringLiteral("d3")));
    EXPECT_EQ(rig.stateOf(QStringLiteral("n9")), "emerging(vesk.EmergeBeat.neck)");

    rig.at(0); // the end of the turn
    EXPECT_EQ(announced, (std::vector<qsizetype>{live.size()}));
    // Each beat falls due in a turn of its own here; the states move on as they would one by one.
    rig.at(0.2);
    EXPECT_EQ(rig.stateOf(QStringLiteral("n9")), "visible");
    rig.at(2.2 + 0.38);
    EXPECT_EQ(rig.stateOf(QStringLiteral("n0")), "missed");
    rig.manager.end(QStringLiteral("n0"), ActivityState::dismissed);
    EXPECT_EQ(rig.stateOf(QStringLiteral("n0")), "ended dismissed");
    rig.manager.announceGathered();
    EXPECT_EQ(announced.back(), live.size());
    EXPECT_EQ(live.size(), ActivityManager::gatherFrom - 1 + 9);
}

} // namespace vesk::test::activity_manager_test
