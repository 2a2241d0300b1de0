/*
 * Checks how ActivityManager opens and closes details, passes actions to controllers and moves
 * activities between the live list and history, all on a clock the tests move by hand. Each test
 * builds its own rig and feeds it through present(), which starts timed beats, or through upsert()
 * and restoreArchive(), which start none. It then opens, closes or restores something and compares
 * a short state text, which reads "ended …" once the activity has left the live list. Times passed
 * to at() are absolute seconds on the rig's scheduler, so a test that starts late adds its own
 * starting point.
 */
#include "core/ActivityTestSupport.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vesk::test::activity_detail_test {

using namespace vesk;

namespace {

// The same epoch as the rig's clock. Restoring an archive drops entries of another day, so test
// activities must be dated from here to survive it.
const QDateTime kEpoch = test::kActivityEpoch;
// Compared with the whole trace line, so a change of wording in the manager makes the count in
// idleCloseLines() fall to zero.
const QString kIdleCloseLine = QStringLiteral("detail idle → close music");

struct Rig : test::ActivityRig {
    std::vector<std::string> ids(const QList<Activity>& list) const
    {
        std::vector<std::string> out;
        for (const Activity& a : list)
            out.push_back(a.id.toStdString());
        return out;
    }
};

// The state stays at its default, which the tests read back as "idle"; a detail cannot be opened
// from it, so most tests set active first. The title equals the id, which lets the duplicate tests
// tell copies apart. Of the two actions, the one with the dismiss role ends the activity instead
// of reaching a controller.
Activity makeActivity(const QString& id, ActivityKind kind, ActivityCategory category = ActivityCategory::live)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.category = category;
    a.title = id;
    a.icon = QStringLiteral("circle");
    a.createdAt = kEpoch;
    a.updatedAt = kEpoch;
    a.actions = {ActivityActionItem{QStringLiteral("open"), {}, {}, ActivityActionItem::Role::primary},
                 ActivityActionItem{QStringLiteral("clear"), {}, {}, ActivityActionItem::Role::dismiss}};
    return a;
}

// createdAt counts in whole seconds after the epoch. updatedAt stays at the epoch, so entries of
// different age still belong to the same day.
Activity ended(const QString& id, ActivityKind kind, ActivityState state, double createdAt = 0)
{
    Activity a = makeActivity(id, kind);
    a.state = state;
    a.createdAt = kEpoch.addSecs(qint64(createdAt));
    return a;
}

// These differ in the fifth field alone. After its detail closes, a download presented with
// kPersisting is active again, while one with kPassing ends as dismissed. Both become visible at
// 0.2 seconds, which is why tests move to that time before they open a detail.
const ActivityLifecycle kPersisting{0, 0.2, 2.0, 0.38, true, false};
const ActivityLifecycle kPassing{0, 0.2, 2.0, 0.38, false, false};

// The trace is shared by the whole process, so lines are counted from a sequence number the caller
// took earlier; otherwise lines left by other cases would be counted too.
int idleCloseLines(quint64 since)
{
    int n = 0;
    for (const auto& line : Trace::recentLinesAfter(since))
        if (line.text == kIdleCloseLine)
            ++n;
    return n;
}

// The tests declare it after the rig, so it is destroyed while the manager still exists. The
// manager must therefore cope with a controller that goes away without being unset.
struct RecordingController final : ActivityController {
    std::vector<std::pair<QString, QString>> calls; // action, activity id
    void perform(const QString& actionID, const Activity& activity) override { calls.emplace_back(actionID, activity.id); }
};

const QString kMusic = QStringLiteral("music");

} // namespace

TEST(ActivityDetail, OpeningIsRefusedForRestingEndStatesAndCancelsPendingBeats)
{
    {
        Rig rig;
        rig.manager.present(makeActivity(QStringLiteral("d"), ActivityKind::download), kPersisting);
        rig.manager.complete(QStringLiteral("d"), std::nullopt, 5);
        // The copy is compared whole after the refused opening, so the attempt may change nothing
        // at all, not even the seen flag.
        const Activity before = *rig.manager.activity(QStringLiteral("d"));
        rig.manager.openDetail(QStringLiteral("d"), 0);
        EXPECT_EQ(*rig.manager.activity(QStringLiteral("d")), before);
        rig.at(5);
        EXPECT_EQ(rig.stateOf(QStringLiteral("d")), "ended expired"); // its expiry still runs
    }
    {
        Rig rig;
        Activity idle = makeActivity(QStringLiteral("i"), ActivityKind::download);
        rig.manager.upsert(idle);
        rig.manager.openDetail(QStringLiteral("i"), 0);
        EXPECT_EQ(rig.stateOf(QStringLiteral("i")), "idle");
    }
    {
        Rig rig; // during the neck beat
        rig.manager.present(makeActivity(QStringLiteral("d"), ActivityKind::download), kPersisting);
        // 0.1 lies before the visible step at 0.2. Opening here must cancel that step, or it would
        // later overwrite the interactive state; moving on to 60 seconds gives any beat left over
        // the time to do so.
        rig.at(0.1);
        rig.manager.openDetail(QStringLiteral("d"), 1);
        rig.at(60);
        const Activity a = *rig.manager.activity(QStringLiteral("d"));
        EXPECT_EQ(a.state, ActivityState::interactive); // the visible step never ran
        EXPECT_EQ(a.interaction, ActivityInteraction::detail(1));
        EXPECT_TRUE(a.seen);
    }
}

TEST(ActivityDetail, MusicDetailClosesAfterFiveIdleSeconds)
{
    using Act = std::function<void(Rig&)>;
    struct Case {
        const char* name;
        std::optional<ActivityLifecycle> lifecycle; // none: only upserted
        std::vector<std::pair<double, Act>> acts;
        double stillOpen;
        double closed;
        std::string closedState;
    };
    // Hovering takes two calls, the flag and then the timer. The test makes both itself, in place
    // of the island that would otherwise drive the manager.
    const Act enter = [](Rig& r) {
        r.manager.setIslandHovering(true);
        r.manager.clearDetailToken();
    };
    const Act leave = [](Rig& r) {
        r.manager.setIslandHovering(false);
        r.manager.scheduleIdleClose();
    };
    // Times count from the opening, and each case is checked just before and exactly at the close.
    // Five seconds run from the last event: leaving at 10 closes at 15, a level change at 4 closes
    // at 9, an action at 2 closes at 7. "pause" restarts the time although no controller is set to
    // carry it out.
    const Case cases[] = {
        {"untouched, persisting", kPersisting, {}, 4.99, 5.0, "active"},
        {"untouched, only upserted", std::nullopt, {}, 4.99, 5.0, "active"},
        {"untouched, passing lifecycle", kPassing, {}, 4.99, 5.0, "ended dismissed"},
        {"pointer over the island from 3 s to 10 s", kPersisting, {{3, enter}, {10, leave}}, 14.99, 15.0, "active"},
        {"a level change restarts the time",
         kPersisting,
         {{4, [](Rig& r) { r.manager.setDetailLevel(kMusic, 0); }}},
         8.99,
         9.0,
         "active"},
        {"an action restarts the time",
         kPersisting,
         {{2, [](Rig& r) { r.manager.perform(QStringLiteral("pause"), kMusic); }}},
         6.99,
         7.0,
         "active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Activity music = makeActivity(kMusic, ActivityKind::music, ActivityCategory::media);
        music.state = ActivityState::active;
        if (c.lifecycle) {
            rig.manager.present(music, *c.lifecycle);
            // Lets the beats reach the visible state first. The detail then opens at 0.2 instead
            // of 0, hence the sum with opened in the calls below.
            rig.at(0.2);
        } else {
            rig.manager.upsert(music);
        }
        const double opened = rig.scheduler->now();
        rig.manager.openDetail(kMusic, 1);
        for (const auto& [t, act] : c.acts) {
            rig.at(opened + t);
            act(rig);
        }
        // Taken after the acts, so the count covers the close itself. Exactly one line is
        // expected, which also rules out a second timer left behind by a restart.
        const quint64 linesBefore = Trace::lastSequence();
        rig.at(opened + c.stillOpen);
        EXPECT_EQ(rig.stateOf(kMusic), "interactive");
        rig.at(opened + c.closed);
        EXPECT_EQ(rig.stateOf(kMusic), c.closedState);
        EXPECT_EQ(idleCloseLines(linesBefore), 1);
        // In the passing case the activity has already moved to history, so there is no live entry
        // to look at.
        if (const auto a = rig.manager.activity(kMusic)) {
            EXPECT_EQ(a->interaction, ActivityInteraction::none);
        }
    }
}

TEST(ActivityDetail, OnlyTheFirstOpenCardIsConsideredForTheIdleClose)
{
    Rig rig;
    Activity shot = makeActivity(QStringLiteral("shot"), ActivityKind::screenshot);
    shot.state = ActivityState::active;
    Activity music = makeActivity(kMusic, ActivityKind::music, ActivityCategory::media);
    music.state = ActivityState::active;
    rig.manager.upsert(shot);
    rig.manager.upsert(music);
    rig.manager.openDetail(kMusic, 0);
    ASSERT_TRUE(rig.manager.detailToken().isPending());
    // The idle timer runs while the first open card is the music card. Another card in front
    // cancels it, and music then stays open behind it even after 30 seconds.
    rig.manager.openDetail(QStringLiteral("shot"), 0); // the screenshot now comes first
    EXPECT_FALSE(rig.manager.detailToken().isPending());
    rig.at(30);
    EXPECT_EQ(rig.stateOf(kMusic), "interactive");
}

TEST(ActivityDetail, ClosingAndLeavingFollowTheKindAndLifecycle)
{
    using Setup = std::function<void(Rig&, const QString&)>;
    // Takes the stored copy, makes it active and puts it back under the same id. No lifecycle is
    // involved, so no beat is started.
    const Setup upserted = [](Rig& r, const QString& id) {
        Activity a = *r.manager.activity(id);
        a.state = ActivityState::active;
        r.manager.upsert(a);
    };
    const Setup settleVisible = [](Rig& r, const QString&) { r.at(0.2); };
    struct Case {
        const char* name;
        ActivityKind kind;
        ActivityCategory category;
        std::optional<ActivityLifecycle> lifecycle;
        bool leave; // leaveDetail instead of closeDetail
        std::string after;
        bool seen;
    };
    // For closing, the kind is judged before the lifecycle: a notification is dismissed and a
    // screenshot becomes missed even with kPersisting. Other kinds follow the lifecycle, and
    // without one they return to active. For leaving, the notification category is enough to give
    // missed, as the download with kPassing shows.
    const Case cases[] = {
        {"close notification", ActivityKind::notification, ActivityCategory::notification, kPersisting, false, "ended dismissed", true},
        {"close screenshot", ActivityKind::screenshot, ActivityCategory::transient, kPersisting, false, "missed", true},
        {"close passing lifecycle", ActivityKind::download, ActivityCategory::live, kPassing, false, "ended dismissed", true},
        {"close persisting lifecycle", ActivityKind::download, ActivityCategory::live, kPersisting, false, "active", true},
        {"close upserted only", ActivityKind::timer, ActivityCategory::live, std::nullopt, false, "active", true},
        {"leave notification-category download", ActivityKind::download, ActivityCategory::notification, kPassing, true, "missed", true},
        {"leave notification", ActivityKind::notification, ActivityCategory::notification, kPassing, true, "missed", true},
        {"leave persisting download", ActivityKind::download, ActivityCategory::live, kPersisting, true, "active", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const QString id = QStringLiteral("x");
        rig.manager.upsert(makeActivity(id, c.kind, c.category));
        if (c.lifecycle) {
            rig.manager.present(*rig.manager.activity(id), *c.lifecycle);
            settleVisible(rig, id);
        } else {
            upserted(rig, id);
        }
        rig.manager.openDetail(id, 0);
        if (c.leave)
            rig.manager.leaveDetail(id);
        else
            rig.manager.closeDetail(id);
        EXPECT_EQ(rig.stateOf(id), c.after);
        // A dismissed activity is no longer live, so its place in history is checked instead.
        if (const auto a = rig.manager.activity(id)) {
            EXPECT_EQ(a->interaction, ActivityInteraction::none);
            EXPECT_EQ(a->seen, c.seen);
        } else {
            EXPECT_EQ(rig.manager.history().value().first().id, id);
        }
        rig.at(100); // nothing pending brings it back into the beats
        EXPECT_EQ(rig.stateOf(id), c.after);
    }
}

TEST(ActivityDetail, CollapseClosesEveryOpenCard)
{
    Rig rig;
    for (const char* id : {"a", "b"}) {
        Activity a = makeActivity(QString::fromLatin1(id), ActivityKind::download);
        a.state = ActivityState::active;
        rig.manager.upsert(a);
        // Opening a second detail leaves the first one open, so collapseAll() has two to close.
        // Neither has a lifecycle, so both return to active rather than ending.
        rig.manager.openDetail(a.id, 0);
    }
    rig.manager.collapseAll();
    EXPECT_EQ(rig.stateOf(QStringLiteral("a")), "active");
    EXPECT_EQ(rig.stateOf(QStringLiteral("b")), "active");
}

TEST(ActivityDetail, ActionsReachTheKindsControllerExceptDismiss)
{
    Rig rig;
    RecordingController controller;
    rig.manager.setController(ActivityKind::notification, &controller);
    rig.manager.upsert(makeActivity(QStringLiteral("n"), ActivityKind::notification));
    rig.manager.upsert(makeActivity(QStringLiteral("d"), ActivityKind::download));

    rig.manager.perform(QStringLiteral("open"), QStringLiteral("n"));
    rig.manager.perform(QStringLiteral("reply:hi"), QStringLiteral("n")); // not among the items
    rig.manager.perform(QStringLiteral("open"), QStringLiteral("d"));     // no controller for downloads
    rig.manager.perform(QStringLiteral("open"), QStringLiteral("nobody"));
    // "clear" has the dismiss role, so the manager ends the activity itself and the controller's
    // list stays at two calls. The calls for "d" and for the unknown id have no effect.
    rig.manager.perform(QStringLiteral("clear"), QStringLiteral("n"));
    EXPECT_EQ(controller.calls, (std::vector<std::pair<QString, QString>>{{"open", "n"}, {"reply:hi", "n"}}));
    EXPECT_EQ(rig.stateOf(QStringLiteral("n")), "ended dismissed");
    EXPECT_EQ(rig.stateOf(QStringLiteral("d")), "idle");
}

TEST(ActivityDetail, AnActionForAnActivityThatJustEndedStillReachesItsController)
{
    // A reply sent as its card closes lands after the activity ended: it is not dropped.
    Rig rig;
    RecordingController controller;
    rig.manager.setController(ActivityKind::notification, &controller);
    rig.manager.upsert(makeActivity(QStringLiteral("n"), ActivityKind::notification));
    rig.manager.end(QStringLiteral("n"), ActivityState::dismissed);
    // With no live entry left, perform() has to find the ended activity elsewhere, because the
    // controller is handed an Activity and not just an id.
    ASSERT_FALSE(rig.manager.activity(QStringLiteral("n")));
    rig.manager.perform(QStringLiteral("reply:On my way"), QStringLiteral("n"));
    EXPECT_EQ(controller.calls, (std::vector<std::pair<QString, QString>>{{"reply:On my way", "n"}}));
}

TEST(ActivityDetail, ADestroyedControllerIsNotCalled)
{
    Rig rig;
    rig.manager.upsert(makeActivity(QStringLiteral("n"), ActivityKind::notification));
    {
        // The inner scope destroys the controller without a call to setController(), so its
        // destruction alone must make the manager forget it.
        RecordingController gone;
        rig.manager.setController(ActivityKind::notification, &gone);
    }
    rig.manager.perform(QStringLiteral("open"), QStringLiteral("n")); // would be a use after free
    EXPECT_EQ(rig.manager.controller(ActivityKind::notification), nullptr);
}

TEST(ActivityHistory, EarlierEntriesListEndedActivitiesOfTheEarlierKindsNewestFirst)
{
    Rig rig;
    // The last number is createdAt, and it orders the result: 9, 2, 2, 0. The equal entries
    // "missed-1" and "d-same" keep their archive order. Left out are the music entry, the
    // notification whose state is missed, and the call with the plain id "call", although
    // "missed-1" is of the same kind.
    rig.manager.restoreArchive({}, {
                                       ended(QStringLiteral("call"), ActivityKind::call, ActivityState::expired, 1),
                                       ended(QStringLiteral("missed-1"), ActivityKind::call, ActivityState::expired, 2),
                                       ended(QStringLiteral("music"), ActivityKind::music, ActivityState::dismissed, 3),
                                       ended(QStringLiteral("n-missed"), ActivityKind::notification, ActivityState::missed, 4),
                                       ended(QStringLiteral("n-old"), ActivityKind::notification, ActivityState::dismissed, 0),
                                       ended(QStringLiteral("n-new"), ActivityKind::notification, ActivityState::dismissed, 9),
                                       ended(QStringLiteral("d-same"), ActivityKind::download, ActivityState::expired, 2),
                                   });
    EXPECT_EQ(rig.ids(rig.manager.earlierEntries()),
              (std::vector<std::string>{"n-new", "missed-1", "d-same", "n-old"}));
}

TEST(ActivityHistory, ReopenedEntryGoesBackToHistoryWhenItsDetailCloses)
{
    Rig rig;
    rig.manager.restoreArchive({}, {ended(QStringLiteral("d"), ActivityKind::download, ActivityState::expired)});
    rig.manager.reopenFromHistory(QStringLiteral("d"));
    const Activity open = *rig.manager.activity(QStringLiteral("d"));
    EXPECT_EQ(open.state, ActivityState::interactive);
    EXPECT_EQ(open.interaction, ActivityInteraction::detail(0));
    EXPECT_TRUE(rig.manager.history().value().isEmpty());
    // The manager remembers which ids came from history. That is what sends this one back on
    // closing, where an ordinary download without a lifecycle would return to active.
    EXPECT_TRUE(rig.manager.fromEarlier().contains(QStringLiteral("d")));

    rig.at(3);
    rig.manager.closeDetail(QStringLiteral("d"));
    ASSERT_EQ(rig.manager.history().value().size(), 1);
    const Activity back = rig.manager.history().value().first();
    // The entry returns as dismissed, not with its earlier expired state, and its updatedAt is the
    // moment of closing at 3 seconds.
    EXPECT_EQ(back.state, ActivityState::dismissed);
    EXPECT_EQ(back.updatedAt, rig.date(3));
    EXPECT_TRUE(rig.manager.fromEarlier().isEmpty());
    EXPECT_TRUE(rig.manager.activities().value().isEmpty());
}

TEST(ActivityHistory, RestoringBringsEarlierKindsBackAsSeenMissed)
{
    const QList<Activity> history{
        ended(QStringLiteral("n1"), ActivityKind::notification, ActivityState::dismissed),
        ended(QStringLiteral("t"), ActivityKind::timer, ActivityState::expired),
        ended(QStringLiteral("n2"), ActivityKind::notification, ActivityState::expired),
        ended(QStringLiteral("m"), ActivityKind::music, ActivityState::dismissed),
    };
    {
        Rig rig;
        // Of these four, just the notifications are of a kind that comes back; the timer and the
        // music entry stay in history in their old order.
        rig.manager.restoreArchive({}, history);
        rig.manager.restoreFromHistory();
        EXPECT_EQ(rig.ids(rig.manager.activities().value()), (std::vector<std::string>{"n1", "n2"}));
        EXPECT_EQ(rig.ids(rig.manager.history().value()), (std::vector<std::string>{"t", "m"}));
        for (const Activity& a : rig.manager.activities().value()) {
            EXPECT_EQ(a.state, ActivityState::missed);
            EXPECT_TRUE(a.seen);
        }
    }
    {
        Rig rig;
        rig.manager.restoreArchive({}, history);
        // The set narrows the choice but does not widen it: "m" is named here, yet music is still
        // not restored.
        rig.manager.restoreFromHistory(QSet<QString>{QStringLiteral("n2"), QStringLiteral("m")});
        EXPECT_EQ(rig.ids(rig.manager.activities().value()), (std::vector<std::string>{"n2"}));
    }
}

TEST(ActivityHistory, MarkSeenTouchesOnlyUnseenLiveEntries)
{
    Rig rig;
    rig.manager.upsert(makeActivity(QStringLiteral("a"), ActivityKind::notification));
    int announcements = 0;
    // Observing starts after the upsert, so that change is not counted. One announcement in total
    // means that subscribing does not call back at once, and that the repeated and the unknown id
    // cause no further ones.
    auto sub = rig.manager.activities().observe([&](const QList<Activity>&) { ++announcements; });
    rig.manager.markSeen({QStringLiteral("a"), QStringLiteral("nobody"), QStringLiteral("a")});
    EXPECT_TRUE(rig.manager.activity(QStringLiteral("a"))->seen);
    EXPECT_EQ(announcements, 1);
}

TEST(ActivityHistory, ArchiveRestoreSkipsWhatIsAlreadyThere)
{
    Rig rig;
    Activity live = makeActivity(QStringLiteral("n1"), ActivityKind::notification);
    live.state = ActivityState::missed;
    // Same id, different title: the title shows afterwards which copy survived, and the live one
    // must win over the archived one.
    Activity already = live;
    already.title = QStringLiteral("already live");
    rig.manager.upsert(already);

    const QList<Activity> earlier{ended(QStringLiteral("e1"), ActivityKind::notification, ActivityState::dismissed),
                                  ended(QStringLiteral("e2"), ActivityKind::call, ActivityState::dismissed)};
    rig.manager.restoreArchive({live, makeActivity(QStringLiteral("n2"), ActivityKind::notification)}, earlier);
    // Restoring the same history twice adds nothing, since ids already present are skipped.
    rig.manager.restoreArchive({}, earlier);

    EXPECT_EQ(rig.ids(rig.manager.activities().value()), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(rig.manager.activity(QStringLiteral("n1"))->title, QStringLiteral("already live"));
    EXPECT_EQ(rig.ids(rig.manager.history().value()), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u); // no beats started
}

TEST(ActivityHistory, ArchiveRestoreTakesADuplicatedIdentifierOnce)
{
    Rig rig;
    Activity first = ended(QStringLiteral("e"), ActivityKind::notification, ActivityState::dismissed);
    Activity second = first;
    // Both entries share the id "e", so the title is the one way to tell that the first was kept.
    second.title = QStringLiteral("duplicate");
    rig.manager.restoreArchive({}, {first, second, ended(QStringLiteral("f"), ActivityKind::notification, ActivityState::dismissed)});
    EXPECT_EQ(rig.ids(rig.manager.history().value()), (std::vector<std::string>{"e", "f"}));
    EXPECT_EQ(rig.manager.history().value().first().title, QStringLiteral("e"));

    // Putting it back leaves no copy behind in history.
    rig.manager.restoreFromHistory(QSet<QString>{QStringLiteral("e")});
    EXPECT_EQ(rig.ids(rig.manager.activities().value()), (std::vector<std::string>{"e"}));
    EXPECT_EQ(rig.manager.activity(QStringLiteral("e"))->title, QStringLiteral("e"));
    EXPECT_EQ(rig.ids(rig.manager.history().value()), (std::vector<std::string>{"f"}));
}

TEST(ActivityHistory, ArchiveRestoreDropsEntriesOfAnotherDay)
{
    Rig rig;
    Activity yesterday = ended(QStringLiteral("old"), ActivityKind::notification, ActivityState::dismissed);
    // Only updatedAt is moved back; createdAt stays at the epoch. The day is therefore judged by
    // the last change, not by when the activity began.
    yesterday.updatedAt = kEpoch.addDays(-1);
    rig.manager.restoreArchive({}, {yesterday, ended(QStringLiteral("new"), ActivityKind::notification, ActivityState::dismissed)});
    EXPECT_EQ(rig.ids(rig.manager.history().value()), (std::vector<std::string>{"new"}));
}

} // namespace vesk::test::activity_detail_test
