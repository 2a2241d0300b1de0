/*
 * Feeds activities, engine pills, the home panel and drops into the presenter and checks the one
 * surface and the one pill it derives from them. Most cases are table rows: a fresh island gets
 * its activities, an optional action runs, and the two results are compared as identity strings.
 * The remaining tests watch the published values over time: what is announced and in which order,
 * how a withdrawn pill leaves, and how floods of activities are gathered. The manager, the engine
 * and the presenter share one manual scheduler, so a single advance moves them together; the
 * earlier list is the exception and needs the Qt event loop.
 */
#include "vesk/core/IslandPresenter.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/EventEngine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <functional>

namespace vesk::test::island_presenter_test {

using namespace vesk;

namespace {

// A fixed moment in UTC, so nothing depends on the machine's clock or time zone.
const QDateTime epoch = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
QDateTime at(int seconds) { return epoch.addSecs(seconds); }

const ActivityState neck = ActivityState::emerging(EmergeBeat::neck);

// An activity as a controller would hand it over; `updated` also orders the island list and picks
// the pill.
Activity act(const QString& id, ActivityKind kind, ActivityCategory category, ActivityState state, int updated = 0)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.category = category;
    a.title = id;
    a.state = state;
    // The same for everything built here, so lists ordered by creation see a tie unless a test
    // sets the date itself.
    a.createdAt = epoch;
    a.updatedAt = at(updated);
    a.showsInNotch = true;
    return a;
}

// The critical category is what sets this apart from a missed call, which is of the same kind but
// in the notification category.
Activity call(ActivityState state, int updated = 0)
{
    return act("call", ActivityKind::call, ActivityCategory::critical, state, updated);
}

Activity music(ActivityState state, int updated = 0)
{
    Activity a = act("music", ActivityKind::music, ActivityCategory::media, state, updated);
    NowPlayingInfo info;
    info.title = "Song";
    info.isPlaying = true;
    // The presenter's music value is read from this payload, not from the activity's title.
    a.payload = info;
    return a;
}

Activity download(const QString& id, ActivityState state, int updated = 0)
{
    return act(id, ActivityKind::download, ActivityCategory::live, state, updated);
}

Activity screenshot(ActivityState state, int updated = 0)
{
    return act("shot", ActivityKind::screenshot, ActivityCategory::transient, state, updated);
}

Activity notification(const QString& id, ActivityState state, int updated = 0)
{
    return act(id, ActivityKind::notification, ActivityCategory::notification, state, updated);
}

// Takes its activity by value, so the caller's one stays as it was and can be reused in other
// cases.
Activity withInteraction(Activity a, ActivityInteraction interaction)
{
    a.interaction = interaction;
    return a;
}

// The id is given so that identity strings can be written down in advance. The hold of 30 s
// outlasts the time that the tests here let pass, so a pill leaves because it is withdrawn or
// replaced and not because it runs out.
PillPresentation enginePill(const char* id, const char* sourceKey)
{
    PillPresentation p;
    p.id = QUuid(QString::fromLatin1(id));
    p.sourceKey = QString::fromLatin1(sourceKey);
    p.title = p.sourceKey;
    p.hold = 30;
    return p;
}

const PillPresentation quietPill = enginePill("6f1c2a3e-0b1d-4c7e-9f00-00000000000a", "quiet");
const PillPresentation batteryPill = enginePill("0a1b2c3d-4e5f-4a6b-8c7d-00000000000b", "battery");
// The identity is the prefix plus the pill's id in capitals and without braces, whatever case the
// id was written in.
const QString quietPillIdentity = "legacy-6F1C2A3E-0B1D-4C7E-9F00-00000000000A";
const QString batteryPillIdentity = "legacy-0A1B2C3D-4E5F-4A6B-8C7D-00000000000B";

// Everything the presenter observes, on one manual scheduler.
struct Island {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ActivityManager manager{scheduler, scheduler->clockFrom(epoch)};
    EventEngine engine{scheduler};
    HomeModel home;
    DropModel drop;
    ActivityPresenter presenter{manager, engine, &home, &drop, scheduler};

    // The first call gives the observable value and the second pair of parentheses reads it.
    QString surface() { return presenter.surface()().identity(); }
    QString pill()
    {
        const auto& p = presenter.pill()();
        return p ? p->identity() : QStringLiteral("none");
    }
};

struct IslandCase {
    const char* name;
    QList<Activity> live; // upserted in this order before `then`
    std::function<void(Island&)> then;
    QString surface;
    QString pill;
};

void runCases(const QList<IslandCase>& cases)
{
    for (const IslandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new island for each row, so that hidden flags, pills and pending steps do not leak
        // into the next one.
        Island island;
        for (const Activity& a : c.live)
            island.manager.upsert(a);
        if (c.then)
            c.then(island);
        // Compared as standard strings because a failed check then prints readable text.
        EXPECT_EQ(island.surface().toStdString(), c.surface.toStdString());
        EXPECT_EQ(island.pill().toStdString(), c.pill.toStdString());
    }
}

void quietOn(Island& i) { i.presenter.setQuiet(true); }

} // namespace

TEST(IslandPresenter, QuietHiddenAndFullScreen)
{
    test::ScopedDefaults defaults;
    // In the expected strings a tilde marks a wing whose activity is visible, returning or
    // interactive; active and completed ones have none. A compact surface ends in "entrance" while
    // its activity is emerging or visible, and in "settled" once it is active, completed or
    // missed. "resting" means that nothing is on the island.
    const QList<IslandCase> cases{
        {"nothing live", {}, nullptr, "resting", "none"},
        {"quiet mode: only the quiet pill passes",
         {notification("n1", ActivityState::visible)},
         [](Island& i) {
             quietOn(i);
             i.engine.enqueue(quietPill);
         },
         "resting", quietPillIdentity},
        {"quiet mode: another engine pill does not show",
         {notification("n1", ActivityState::visible)},
         [](Island& i) {
             quietOn(i);
             i.engine.enqueue(batteryPill);
         },
         "resting", "none"},
        {"quiet mode: a live call brings the island back with everything listed",
         {download("dl", ActivityState::active, 1)},
         [](Island& i) {
             quietOn(i);
             i.manager.upsert(call(ActivityState::visible, 2));
         },
         "wings-~call,dl", "activity-call"},
        {"full screen without a live call rests",
         {download("dl", ActivityState::visible)},
         [](Island& i) { i.presenter.setFullScreen(true); },
         "resting", "none"},
        {"full screen gives way to a live call",
         {call(ActivityState::active)},
         [](Island& i) { i.presenter.setFullScreen(true); },
         "compact-call-settled", "none"},
        {"hidden without quiet mode rests even during a live call",
         {call(ActivityState::active)},
         [](Island& i) {
             // This is set directly and not through setQuiet, so the test asks for the recompute
             // itself before the surface is read.
             i.presenter.hidden().set(true);
             i.presenter.recompute();
         },
         "resting", "none"},
        {"the home panel shows in quiet mode",
         {download("dl", ActivityState::active)},
         [](Island& i) {
             quietOn(i);
             i.home.tab().set(HomeTab::timer);
             i.home.isOpen().set(true);
         },
         "home", "none"},
        {"a head-up display shows in quiet mode",
         {},
         [](Island& i) {
             quietOn(i);
             i.engine.showHUD({HUDPresentation::Kind::volume, 0.5f, false, "Speakers"});
         },
         "hud", "none"},
        {"a detail card shows in quiet mode",
         {withInteraction(download("dl", ActivityState::interactive), ActivityInteraction::detail(1))},
         quietOn, "detail-dl", "none"},
    };
    runCases(cases);
}

TEST(IslandPresenter, HomeDetailAndDropSurfaces)
{
    test::ScopedDefaults defaults;
    const Activity detailOpen = withInteraction(download("dl", ActivityState::interactive), ActivityInteraction::detail(1));
    // The rows fix the precedence: drop zones, then a detail card, then the home panel. An
    // approaching drag ranks below the last two and shows only over the ordinary surface. In the
    // hovering row the call comes first in the list, so its interaction decides and the card of
    // "dl" is not reached.
    const QList<IslandCase> cases{
        {"a detail card wins over the home panel",
         {detailOpen}, [](Island& i) { i.home.isOpen().set(true); }, "detail-dl", "none"},
        {"drop zones win over detail and home",
         {detailOpen},
         [](Island& i) {
             i.home.isOpen().set(true);
             i.drop.phase().set(DropModel::Phase::zones);
         },
         "drop-zones", "none"},
        {"a drag approaching", {download("dl", ActivityState::active)},
         [](Island& i) { i.drop.phase().set(DropModel::Phase::approach); }, "drop-approach", "none"},
        {"an approach is ignored with the home panel open",
         {},
         [](Island& i) {
             i.home.isOpen().set(true);
             i.drop.phase().set(DropModel::Phase::approach);
         },
         "home", "none"},
        {"an approach is ignored while an activity is interactive",
         {detailOpen}, [](Island& i) { i.drop.phase().set(DropModel::Phase::approach); }, "detail-dl", "none"},
        {"a hovered interactive activity listed first hides a later detail card",
         {withInteraction(call(ActivityState::interactive), ActivityInteraction::hovering), detailOpen},
         nullptr, "wings-~call,~dl", "none"},
        {"the drag ends", {download("dl", ActivityState::active)},
         [](Island& i) {
             // Going back to none must bring back the surface that the live activities give, with
             // nothing left over from the zones.
             i.drop.phase().set(DropModel::Phase::zones);
             i.drop.phase().set(DropModel::Phase::none);
         },
         "compact-dl-settled", "none"},
    };
    runCases(cases);
}

TEST(IslandPresenter, ListedActivitiesWingsAndCompact)
{
    test::ScopedDefaults defaults;
    Activity missed1 = notification("n1", ActivityState::missed, 1);
    Activity missed2 = notification("n2", ActivityState::missed, 2);
    Activity seenMissed = notification("n3", ActivityState::missed);
    seenMissed.seen = true;
    Activity hiddenFromNotch = notification("n4", ActivityState::missed);
    // Missed and unseen, so this flag alone is what keeps it off the island.
    hiddenFromNotch.showsInNotch = false;
    // Completed, so it no longer counts as a live call and music may stand beside it.
    const Activity endedCall = call(ActivityState::completed);

    // Music that is still entering does not take a place beside something else: with the ended
    // call the surface is the call alone, and the music appears as the pill. With nothing else
    // listed it fills the surface itself. A live call removes settled or entering music
    // altogether, even when the music was updated later. Two missed notifications share one
    // compact surface, led by the later update, and do not become wings.
    const QList<IslandCase> cases{
        {"floating music leaves the island", {music(ActivityState::visible)},
         [](Island& i) {
             i.presenter.musicFloating().set(true);
             i.presenter.recompute();
         },
         "resting", "none"},
        {"music leaves during a live call", {call(ActivityState::active), music(ActivityState::visible, 5)}, nullptr,
         "compact-call-settled", "none"},
        {"music alone after its entrance", {music(ActivityState::active)}, nullptr, "compact-music-settled", "none"},
        {"music alone while entering falls back to itself", {music(ActivityState::visible)}, nullptr,
         "compact-music-entrance", "activity-music"},
        {"an ended call and settled music make wings", {endedCall, music(ActivityState::active)}, nullptr,
         "wings-call,music", "none"},
        {"an ended call and entering music: compact call", {endedCall, music(ActivityState::visible)}, nullptr,
         "compact-call-settled", "activity-music"},
        {"two missed notifications: compact with the newest", {missed1, missed2}, nullptr, "compact-n2-settled",
         "none"},
        {"missed notifications already seen or kept off the notch are not listed", {seenMissed, hiddenFromNotch},
         nullptr, "resting", "none"},
        {"idle, dismissed and expired activities are not listed",
         {download("a", ActivityState::idle), download("b", ActivityState::dismissed),
          download("c", ActivityState::expired)},
         nullptr, "resting", "none"},
    };
    runCases(cases);
}

TEST(IslandPresenter, PillCandidates)
{
    test::ScopedDefaults defaults;
    Activity finished = download("dl", ActivityState::completed, 1);
    // A completed activity is a candidate for the pill only with such a line; the same download
    // without it gives none in a row below.
    finished.completion = ActivityCompletion{"Downloaded", std::nullopt, std::nullopt, std::nullopt};
    // Candidates are activities that are visible, returning, at the neck beat, or completed with a
    // completion line. Among them the latest update wins, so the visible screenshot at 2 beats the
    // download at 1. Once the screenshot is active it is no candidate, and the download wins in
    // spite of its older date. An engine pill gets its turn when no activity qualifies.
    const QList<IslandCase> cases{
        {"the latest updated candidate wins", {finished, screenshot(ActivityState::visible, 2)}, nullptr,
         "wings-~shot,dl", "activity-shot"},
        {"a resting screenshot leaves the pill to the download", {finished, screenshot(ActivityState::active, 2)},
         nullptr, "wings-shot,dl", "activity-dl"},
        {"equal dates: the earlier in the live list wins",
         {download("d1", ActivityState::returning, 3), download("d2", ActivityState::visible, 3)}, nullptr,
         "wings-~d1,~d2", "activity-d1"},
        {"completed without a completion line gives no pill", {download("dl", ActivityState::completed)}, nullptr,
         "compact-dl-settled", "none"},
        {"the signal beat gives no pill", {notification("n", ActivityState::emerging(EmergeBeat::signal))}, nullptr,
         "compact-n-entrance", "none"},
        {"the neck beat gives a pill", {notification("n", neck)}, nullptr, "compact-n-entrance", "activity-n"},
        {"an activity's pill wins over the engine's", {notification("n", ActivityState::visible)},
         [](Island& i) { i.engine.enqueue(batteryPill); }, "compact-n-entrance", "activity-n"},
        {"the engine's pill alone", {}, [](Island& i) { i.engine.enqueue(batteryPill); }, "resting",
         batteryPillIdentity},
    };
    runCases(cases);
}

TEST(IslandPresenter, PrimaryAndDetailLevel)
{
    test::ScopedDefaults defaults;
    Island island;
    // Updated at 5 against the call's 1, so an order by date would put it first; the call's
    // critical category has to outweigh that.
    island.manager.upsert(download("dl", ActivityState::active, 5));
    island.manager.upsert(call(ActivityState::active, 1));
    ASSERT_EQ(island.surface(), "wings-call,dl");
    EXPECT_EQ(island.presenter.primary()()->id, "call"); // first in wings order, not the newest

    island.home.isOpen().set(true);
    EXPECT_EQ(island.presenter.primary()()->id, "call"); // first listed

    island.home.isOpen().set(false);
    // Opening the card makes "dl" primary although the call still comes first in the list: the
    // primary follows what the surface shows.
    island.manager.upsert(withInteraction(download("dl", ActivityState::interactive, 5), ActivityInteraction::detail(2)));
    EXPECT_EQ(island.presenter.surface()().detailLevel(), 2);
    EXPECT_EQ(island.presenter.primary()()->id, "dl");

    // The level is part of the surface, not of its identity.
    int surfaces = 0;
    auto sub = island.presenter.surface().observe([&](const IslandSurface&) { ++surfaces; });
    island.manager.upsert(withInteraction(download("dl", ActivityState::interactive, 5), ActivityInteraction::detail(3)));
    // Surfaces are compared with their level, so going from 2 to 3 is announced even though both
    // have the identity "detail-dl". Comparing identities would swallow the change.
    EXPECT_EQ(surfaces, 1);
    EXPECT_EQ(island.presenter.surface()().detailLevel(), 3);
    EXPECT_EQ(island.surface(), "detail-dl");
}

TEST(IslandPresenter, MusicTimerAndNotificationLists)
{
    test::ScopedDefaults defaults;
    Island island;
    // Sets the creation date, which orders the notification list; the update date stays at the
    // epoch.
    auto created = [](Activity a, int seconds) {
        a.createdAt = at(seconds);
        return a;
    };
    island.manager.upsert(act("t0", ActivityKind::timer, ActivityCategory::live, ActivityState::idle));
    island.manager.upsert(act("t1", ActivityKind::timer, ActivityCategory::live, ActivityState::visible));
    island.manager.upsert(act("t2", ActivityKind::timer, ActivityCategory::live, ActivityState::active));
    island.manager.upsert(music(ActivityState::active));
    island.manager.upsert(created(call(ActivityState::active), 9));
    island.manager.upsert(created(act("missed-call-1", ActivityKind::call, ActivityCategory::notification, ActivityState::missed), 2));
    island.manager.upsert(created(notification("n1", ActivityState::visible), 3));
    island.manager.upsert(created(download("dl", ActivityState::active), 1));
    island.manager.upsert(created(notification("n-idle", ActivityState::idle), 8));
    island.manager.upsert(created(screenshot(ActivityState::active), 3)); // same moment as n1, later: listed first

    // "t0" is idle and is passed over. "t1" and "t2" both qualify, and the one added first is
    // taken.
    EXPECT_EQ(island.presenter.timer()()->id, "t1");
    ASSERT_TRUE(island.presenter.music()());
    EXPECT_EQ(island.presenter.music()()->title, "Song"); // a live call does not take the information away
    QStringList ids;
    for (const Activity& a : island.presenter.notifications()())
        ids.append(a.id);
    // Newest creation first: 3, 3, 2, 1. The live call, the music and the timers are left out, as
    // is the idle notification, while the missed call, the screenshot and the download belong in
    // the list.
    EXPECT_EQ(ids, (QStringList{"shot", "n1", "missed-call-1", "dl"}));

    // A burst inside one millisecond is listed newest first all the same.
    for (const QString& id : {"b1", "b2", "b3", "b4", "b5"})
        island.manager.upsert(created(notification(id, ActivityState::missed), 20));
    ids.clear();
    for (const Activity& a : island.presenter.notifications()())
        ids.append(a.id);
    // All five have creation second 20, so the order of arrival has to break the tie. The older
    // entries follow from "shot" on.
    EXPECT_EQ(ids.mid(0, 6), (QStringList{"b5", "b4", "b3", "b2", "b1", "shot"}));

    island.presenter.musicFloating().set(true);
    island.presenter.recompute();
    // Floating takes the music off the island's surface, but what is playing can still be read
    // here.
    EXPECT_EQ(island.presenter.music()()->title, "Song");
}

// A flood announces the live list every turn: from `floodFrom` live on, what arrives is taken in
// once per `floodRebuildSeconds`, not at every announcement; below that, at once.
TEST(IslandPresenter, ALongLiveListIsTakenInAtMostEveryQuarterSecond)
{
    test::ScopedDefaults defaults;
    Island island;
    int published = 0;
    const Subscription counted = island.presenter.notifications().observe([&](const QList<Activity>&) { ++published; });
    const auto listed = [&] { return island.presenter.notifications()().size(); };
    // One fewer than the mark, so this first batch is still taken in at once.
    for (int i = 0; i < ActivityPresenter::floodFrom - 1; ++i)
        island.manager.upsert(notification(QStringLiteral("n%1").arg(i), ActivityState::missed));
    island.scheduler->advance(0); // the manager's gathered announcement
    EXPECT_EQ(listed(), ActivityPresenter::floodFrom - 1);
    published = 0;
    // The first of these brings the live list up to the mark, so from here on the changes are held
    // back. The five steps take 0.05 s together, less than the rebuild interval.
    for (int i = 0; i < 5; ++i) {
        island.manager.upsert(notification(QStringLiteral("f%1").arg(i), ActivityState::missed));
        island.scheduler->advance(0.01);
    }
    EXPECT_EQ(published, 0);
    EXPECT_EQ(listed(), ActivityPresenter::floodFrom - 1);
    island.scheduler->advance(ActivityPresenter::floodRebuildSeconds);
    EXPECT_EQ(published, 1);
    // The single rebuild takes in the five that were held back: floodFrom - 1 + 5.
    EXPECT_EQ(listed(), ActivityPresenter::floodFrom + 4);
    // Back under the mark, each announcement is taken in at once.
    for (int i = 0; i < 10; ++i)
        island.manager.end(QStringLiteral("n%1").arg(i), ActivityState::dismissed);
    island.scheduler->advance(0);
    // Ten of the floodFrom + 4 are gone. Had the delay still applied, advancing by 0 would have
    // left the old size.
    EXPECT_EQ(listed(), ActivityPresenter::floodFrom - 6);
}

TEST(IslandPresenter, LeavingEnginePill)
{
    test::ScopedDefaults defaults;
    Island island;
    quietOn(island);
    // This would give a pill of its own outside quiet mode; here it must not take the place of the
    // quiet pill.
    island.manager.upsert(notification("n1", ActivityState::visible));
    island.engine.enqueue(quietPill);
    // The second argument of legacy says whether the pill is leaving.
    ASSERT_EQ(island.presenter.pill()(), IslandPill::legacy(quietPill, false));

    // Withdrawn: still shown, leaving, for 0.45 s.
    island.engine.dismissPill();
    EXPECT_EQ(island.presenter.pill()(), IslandPill::legacy(quietPill, true));
    island.scheduler->advance(0.44);
    EXPECT_EQ(island.presenter.pill()(), IslandPill::legacy(quietPill, true));
    island.scheduler->advance(0.02);
    EXPECT_EQ(island.presenter.pill()(), std::nullopt);
    EXPECT_EQ(island.surface(), "resting");
}

TEST(IslandPresenter, ANewEnginePillCutsTheLeaveShort)
{
    test::ScopedDefaults defaults;
    Island island;
    QList<std::optional<IslandPill>> seen;
    auto sub = island.presenter.pill().observe([&](const std::optional<IslandPill>& p) { seen.append(p); });

    // Replaced directly (same source): no leaving phase at all.
    PillPresentation a = enginePill("00000000-0000-4000-8000-0000000000a1", "airdrop");
    PillPresentation b = enginePill("00000000-0000-4000-8000-0000000000b2", "airdrop");
    // "b" has the source key of "a", so the engine swaps them without an empty moment in between,
    // and the presenter has no withdrawal to react to.
    island.engine.enqueue(a);
    island.engine.enqueue(b);
    EXPECT_EQ(seen, (QList<std::optional<IslandPill>>{IslandPill::legacy(a, false), IslandPill::legacy(b, false)}));

    // Withdrawn, then another pill 0.2 s later: it shows at once, and the stale step at 0.45 s
    // changes nothing.
    seen.clear();
    island.engine.dismissPill();
    island.scheduler->advance(0.2);
    island.engine.enqueue(batteryPill);
    EXPECT_EQ(seen, (QList<std::optional<IslandPill>>{IslandPill::legacy(b, true), IslandPill::legacy(batteryPill, false)}));
    // Moves the clock from 0.2 s to 0.7 s, past the point where the step for "b" was due. If that
    // step ran unchecked, it would clear the battery pill and a third entry would appear.
    island.scheduler->advance(0.5);
    EXPECT_EQ(seen.size(), 2);

    // A second withdrawal restarts the 0.45 s with a new token.
    island.engine.dismissPill();
    island.scheduler->advance(0.3);
    island.engine.enqueue(a);
    island.engine.dismissPill();
    // Counted from the first withdrawal, the clock is now at 0.6 s. The step from that one was due
    // at 0.45 s, while "a" was withdrawn at 0.3 s and leaves until 0.75 s. The last advance goes
    // to 0.8 s.
    island.scheduler->advance(0.3); // the first step is stale
    EXPECT_EQ(island.presenter.pill()(), IslandPill::legacy(a, true));
    island.scheduler->advance(0.2);
    EXPECT_EQ(island.presenter.pill()(), std::nullopt);
}

TEST(IslandPresenter, HiddenClearsOnlyForSomethingNew)
{
    test::ScopedDefaults defaults;
    Island island;
    island.manager.upsert(download("dl", ActivityState::active));
    island.presenter.hidden().set(true);
    island.presenter.recompute();
    EXPECT_EQ(island.surface(), "resting");

    // The same id as before, so it counts as an update and not as an arrival, although its date is
    // newer.
    island.manager.upsert(download("dl", ActivityState::active, 4)); // an update of a live activity
    EXPECT_TRUE(island.presenter.hidden()());
    EXPECT_EQ(island.surface(), "resting");

    island.manager.upsert(notification("n1", ActivityState::visible, 5)); // something new
    EXPECT_FALSE(island.presenter.hidden()());
    // The new notification ends the hiding but shows as the pill, while the surface goes to the
    // settled download.
    EXPECT_EQ(island.surface(), "compact-dl-settled");
    EXPECT_EQ(island.pill(), "activity-n1");

    // Quiet mode keeps the island hidden whatever arrives.
    quietOn(island);
    // A new id, which would have cleared the hiding a moment ago.
    island.manager.upsert(notification("n2", ActivityState::visible, 6));
    EXPECT_TRUE(island.presenter.hidden()());
    EXPECT_EQ(island.surface(), "resting");
}

TEST(IslandPresenter, QuietAndFullScreenSetters)
{
    test::ScopedDefaults defaults;
    Island island;
    QStringList told;
    // The three observers write into one list, so the order between the values is checked along
    // with the values.
    auto q = island.presenter.quiet().observe([&](const bool& v) { told.append(QStringLiteral("quiet=%1").arg(int(v))); });
    auto h = island.presenter.hidden().observe([&](const bool& v) { told.append(QStringLiteral("hidden=%1").arg(int(v))); });
    auto f = island.presenter.fullScreen().observe([&](const bool& v) { told.append(QStringLiteral("full=%1").arg(int(v))); });

    island.presenter.setQuiet(false); // both already false
    island.presenter.setFullScreen(false);
    EXPECT_TRUE(told.isEmpty());

    island.presenter.setFullScreen(true);
    // A free function that gives the combined state without access to the presenter, so both
    // setters have to keep it up to date. It stays true until the last of the two is off.
    EXPECT_TRUE(quietOrFullScreen());
    island.presenter.setQuiet(true);
    island.presenter.setFullScreen(false);
    EXPECT_TRUE(quietOrFullScreen()); // still quiet
    island.presenter.setQuiet(false);
    EXPECT_FALSE(quietOrFullScreen());
    // setQuiet carries hidden along in both directions and announces quiet first. Switching full
    // screen leaves hidden alone.
    EXPECT_EQ(told, (QStringList{"full=1", "quiet=1", "hidden=1", "full=0", "quiet=0", "hidden=0"}));

    // The island shell brings the island back without leaving quiet mode; setQuiet(true) hides it again.
    island.presenter.setQuiet(true);
    island.presenter.hidden().set(false);
    told.clear();
    island.presenter.setQuiet(true);
    // Quiet is told again although it was already on, because hidden differed. The setter may skip
    // its work only when both values already match, as in the first call of this test.
    EXPECT_EQ(told, (QStringList{"quiet=1", "hidden=1"}));
}

TEST(IslandPresenter, PublishesOnlyChangesSurfaceBeforePill)
{
    test::ScopedDefaults defaults;
    Island island;
    QStringList told;
    // Music and timer are watched too, to show that they stay silent when a download arrives.
    auto s1 = island.presenter.primary().observe([&](const auto&) { told.append("primary"); });
    auto s2 = island.presenter.music().observe([&](const auto&) { told.append("music"); });
    auto s3 = island.presenter.timer().observe([&](const auto&) { told.append("timer"); });
    auto s4 = island.presenter.notifications().observe([&](const auto&) { told.append("notifications"); });
    auto s5 = island.presenter.surface().observe([&](const auto&) { told.append("surface"); });
    auto s6 = island.presenter.pill().observe([&](const auto&) { told.append("pill"); });

    island.manager.upsert(download("dl", ActivityState::visible, 1));
    // An observer of the pill can rely on the new surface being in place already.
    EXPECT_EQ(told, (QStringList{"primary", "notifications", "surface", "pill"}));

    told.clear();
    island.presenter.recompute();
    // The manager announces this upsert although nothing in it differs, so the presenter has to
    // compare its results before publishing them.
    island.manager.upsert(download("dl", ActivityState::visible, 1)); // announced again, unchanged
    island.home.tab().set(HomeTab::clipboard);                        // not shown while the panel is closed
    EXPECT_TRUE(told.isEmpty());
}

TEST(IslandPresenter, EarlierListFollowsHistoryOneTurnLater)
{
    test::ScopedDefaults defaults;
    Island island;
    island.manager.upsert(notification("n1", ActivityState::visible));
    island.manager.end("n1", ActivityState::dismissed);
    EXPECT_TRUE(island.presenter.earlier()().isEmpty()); // the manager stores the history after announcing it
    // Reading the history back is posted to the Qt event loop and not to the manual scheduler, so
    // advancing the clock would not run it.
    QCoreApplication::processEvents();
    ASSERT_EQ(island.presenter.earlier()().size(), 1);
    EXPECT_EQ(island.presenter.earlier()().first().id, "n1");
    EXPECT_EQ(island.presenter.earlier()().first().state, ActivityState::dismissed);
}

TEST(IslandPresenter, DeferredWorkOutlivesItsOwners)
{
    test::ScopedDefaults defaults;
    auto scheduler = std::make_shared<ManualScheduler>();
    // The manager and the presenter are held by pointers so that the test can end each one while
    // its work is still pending. The presenter gets null for the home and drop models and has to
    // do without them.
    auto manager = std::make_unique<ActivityManager>(scheduler, scheduler->clockFrom(epoch));
    EventEngine engine(scheduler);
    auto presenter = std::make_unique<ActivityPresenter>(*manager, engine, nullptr, nullptr, scheduler);

    // The manager goes before the earlier list is read back: nothing is read.
    manager->upsert(notification("n1", ActivityState::visible));
    manager->end("n1", ActivityState::dismissed);
    // The presenter still refers to the manager that is gone here, so the posted read must find
    // that out before it touches it.
    manager.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter->earlier()().isEmpty());

    // The presenter goes while a withdrawn pill is leaving: the step does nothing.
    engine.enqueue(batteryPill);
    engine.dismissPill();
    presenter.reset();
    // Goes past the 0.45 s of the leaving phase, so the step comes due after its presenter has
    // gone.
    scheduler->advance(1);
    // The engine lives on and announces a new pill; the presenter's observation must have ended
    // with it.
    engine.enqueue(quietPill);
}

// An observer that changes an input while being told of a surface must not leave a stale surface
// stored behind the one it was last told of.
TEST(IslandPresenter, InputChangedDuringAnAnnouncement)
{
    test::ScopedDefaults defaults;
    Island island;
    QStringList told;
    // Opening the panel in here starts another computation inside the announcement of the first.
    // The inner one stores and announces "home"; if the outer one then stored its own result
    // again, the surface would read "compact-dl-settled" while "home" was the last one told.
    auto sub = island.presenter.surface().observe([&](const IslandSurface& s) {
        told.append(s.identity());
        // Reacts to this one surface, so the nested announcement of "home" does not set the panel
        // again.
        if (s.identity() == "compact-dl-settled")
            island.home.isOpen().set(true);
    });
    island.manager.upsert(download("dl", ActivityState::active));
    EXPECT_EQ(told.join(' ').toStdString(), "compact-dl-settled home");
    EXPECT_EQ(island.surface().toStdString(), "home");
}

} // namespace vesk::test::island_presenter_test
