/*
 * Drives the event engine on a manual clock and checks which pill is on show, which ones wait, and
 * when that changes. Pills enter through enqueue or are made from battery readings; one is on show
 * at a time, up to three wait by tier, and a 0.4 s gap separates a dismissal from the next waiting
 * pill. Volume changes and the copied notice go to a separate head-up display with its own
 * timeout. Time moves only through the scheduler's advance, so the order of enqueue, dismiss and
 * advance calls is what each test is about.
 */
#include "vesk/core/EventEngine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vesk::test::event_engine_test {

using namespace vesk;

namespace {

// The title defaults to the key, so tests can name pills by key. A separate title is needed where
// two pills share a key and must be told apart.
PillPresentation pill(const char* key, Tier tier = Tier::transient, double hold = 3, const char* title = nullptr)
{
    return PillPresentation{.sourceKey = QString::fromLatin1(key),
                            .symbol = QStringLiteral("circle"),
                            .title = QString::fromLatin1(title ? title : key),
                            .tier = tier,
                            .hold = hold};
}

// The scheduler is shared with the engine, so advancing it here fires the engine's own delayed
// steps. The engine is declared last and so is destroyed before the scheduler pointer and the
// defaults.
class EventEngineTest : public ::testing::Test {
protected:
    // An empty string stands for no pill on show.
    QString shown() const { return engine.pill().value() ? engine.pill().value()->title : QString(); }
    QStringList waiting() const
    {
        QStringList titles;
        for (const auto& p : engine.queue().value())
            titles.append(p.title);
        return titles;
    }
    // The power source is derived from the charging flag. Without a previous reading the engine
    // has to compare with the one it remembers.
    void battery(int percent, bool charging, std::optional<BatteryInfo> previous = std::nullopt)
    {
        engine.handle(SystemEvent::batteryChanged(BatteryInfo{percent, charging, charging ? PowerSource::ac : PowerSource::battery},
                                                  previous));
    }

    test::ScopedDefaults defaults;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    EventEngine engine{scheduler};
};

} // namespace

TEST_F(EventEngineTest, ReplacesThePillOnShowBySourceKeyWithAFreshHold)
{
    engine.enqueue(pill("k", Tier::transient, 3, "first"));
    engine.enqueue(pill("w"));
    scheduler->advance(2);
    const QUuid firstID = engine.pill().value()->id;
    // The shared key swaps the pill in place at 2.0 s, without a gap and without touching the
    // queue. Its hold of 3 s now runs to 5.0 s, so it is still up at 4.9 s and gone at 5.1 s, and
    // "w" follows at 5.4 s.
    engine.enqueue(pill("k", Tier::transient, 3, "second"));
    EXPECT_EQ(shown(), "second");
    EXPECT_NE(engine.pill().value()->id, firstID);
    EXPECT_EQ(waiting(), QStringList{"w"});

    scheduler->advance(2.9); // the first pill's hold would have ended
    EXPECT_EQ(shown(), "second");
    scheduler->advance(0.2);
    EXPECT_EQ(shown(), "");
    scheduler->advance(0.28); // the gap ends 0.4 s after the dismissal at 5.0 s
    EXPECT_EQ(shown(), "");
    scheduler->advance(0.02);
    EXPECT_EQ(shown(), "w");
}

TEST_F(EventEngineTest, CriticalPillPreemptsAndThePreemptedOneReturnsWithItsFullHold)
{
    engine.enqueue(pill("t", Tier::transient, 3));
    engine.enqueue(pill("a", Tier::ambient, 3));
    scheduler->advance(2);
    engine.enqueue(pill("c", Tier::critical, 8));
    EXPECT_EQ(shown(), "c");
    // The preempted "t" had 1 s left. It goes back to the queue ahead of "a", since transient
    // ranks above ambient.
    EXPECT_EQ(waiting(), (QStringList{"t", "a"}));

    scheduler->advance(8.0);
    EXPECT_EQ(shown(), "");
    scheduler->advance(0.4);
    EXPECT_EQ(shown(), "t");
    // Longer than the 1 s that was left at the preemption, so this shows that the hold was
    // restarted and not resumed.
    scheduler->advance(2.9);
    EXPECT_EQ(shown(), "t");
    scheduler->advance(0.2);
    EXPECT_EQ(shown(), "");

    // A critical pill arriving while a critical one shows waits ahead of the non-critical ones.
    engine.enqueue(pill("c1", Tier::critical, 8));
    engine.enqueue(pill("t1"));
    engine.enqueue(pill("c2", Tier::critical, 8));
    EXPECT_EQ(shown(), "c1");
    // "a" is still here from the first half: "t" ended only 0.1 s before "c1" arrived, so the gap
    // before "a" was not over and "c1" went ahead of it.
    EXPECT_EQ(waiting(), (QStringList{"c2", "t1", "a"}));
}

TEST_F(EventEngineTest, QueueKeepsTheThreeMostUrgentInArrivalOrder)
{
    engine.enqueue(pill("s"));
    for (const char* key : {"t1", "t2", "t3", "t4"})
        engine.enqueue(pill(key));
    // "t4" meets a full queue of its own tier and is dropped, because among equals the earlier
    // arrival stays.
    EXPECT_EQ(waiting(), (QStringList{"t1", "t2", "t3"}));
    engine.enqueue(pill("l", Tier::live));
    // A live pill outranks the transient ones, so it goes to the front and the last of them, "t3",
    // falls out.
    EXPECT_EQ(waiting(), (QStringList{"l", "t1", "t2"}));

    // A waiting pill replaced by one of another tier keeps its place until the next re-ordering.
    engine.enqueue(pill("t2", Tier::critical, 8, "t2 critical"));
    EXPECT_EQ(waiting(), (QStringList{"l", "t1", "t2 critical"}));
    engine.enqueue(pill("m", Tier::media));
    // The new arrival re-sorts four pills: critical, live, media, transient. Only three fit, so
    // "t1" is dropped although it had waited longest.
    EXPECT_EQ(waiting(), (QStringList{"t2 critical", "l", "m"}));
}

TEST_F(EventEngineTest, DismissingWithNothingWaitingSchedulesNothing)
{
    engine.enqueue(pill("s"));
    // Taken while "s" is on show, so the count includes the step that would end its hold.
    const auto pending = scheduler->pendingCount();
    engine.dismissPill();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(scheduler->pendingCount(), pending - 1) << "the dismissal is withdrawn and nothing new is scheduled";
    scheduler->advance(10);
    EXPECT_EQ(shown(), "");
}

// A pill that arrives while the next waiting one sits out the gap after a dismissal shows at once;
// the waiting one must not vanish: it stays queued by tier, and a critical one goes first.
TEST_F(EventEngineTest, PillsWaitingOutTheGapAreNotLost)
{
    // Each case dismisses at 0 s, which starts a gap until 0.4 s, and lets the new pill arrive in
    // the middle of it.
    struct Case {
        const char* name;
        Tier showing;   // the pill on show before the dismissal
        Tier waitingTier;
        const char* arrivingKey;
        Tier arriving;
        const char* shownAtOnce;
        QStringList waitingAfter;
    };
    // The better tier of the waiting and the arriving pill is shown at once; on equal tiers the
    // arriving one is shown and the other waits. With the same source there is just one pill left
    // to show.
    const Case cases[] = {
        {"transient waits, transient arrives", Tier::transient, Tier::transient, "n", Tier::transient, "n", {"w"}},
        {"critical waits, transient arrives", Tier::critical, Tier::critical, "n", Tier::transient, "w", {"n"}},
        {"critical waits, critical arrives", Tier::critical, Tier::critical, "n", Tier::critical, "n", {"w"}},
        {"same source arrives: it supersedes the waiting one", Tier::transient, Tier::transient, "w", Tier::transient, "w", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_shared<ManualScheduler>();
        EventEngine e{s};
        e.enqueue(pill("s", c.showing, 3));
        // The pill on show has the same tier, so "w" queues even when critical; above a lower tier
        // it would preempt and there would be nothing waiting.
        e.enqueue(pill("w", c.waitingTier, 3));
        e.dismissPill();
        s->advance(0.2);
        e.enqueue(pill(c.arrivingKey, c.arriving, 3, c.arrivingKey));
        ASSERT_TRUE(e.pill().value());
        EXPECT_EQ(e.pill().value()->title, c.shownAtOnce);
        QStringList queued;
        for (const auto& p : e.queue().value())
            queued.append(p.title);
        EXPECT_EQ(queued, c.waitingAfter);

        // The voided gap does not show anything early; the queued pill shows after the current one.
        s->advance(0.3);
        EXPECT_EQ(e.pill().value()->title, c.shownAtOnce);
        // The current pill came up at 0.2 s and holds until 3.2 s; the queued one is due 0.4 s
        // later, at 3.6 s. The clock stands at 0.5 s, so this single advance lands there and must
        // also run the gap step that is scheduled on the way.
        s->advance(2.7 + 0.4);
        if (c.waitingAfter.isEmpty()) {
            // With the same source nothing may follow, or the superseded "w" would show a second
            // time.
            EXPECT_FALSE(e.pill().value());
        } else {
            EXPECT_EQ(e.pill().value() ? e.pill().value()->title : QString(), c.waitingAfter.front());
        }
    }
}

TEST_F(EventEngineTest, HoldFreezesAndReleaseGivesAFullHold)
{
    engine.enqueue(pill("s", Tier::transient, 3));
    scheduler->advance(2);
    // Held at 2 s of 3. The 10 s that follow do not count, and after the release the pill stays
    // for 3 s and not for the 1 s that was left.
    engine.holdPill(true);
    scheduler->advance(10);
    EXPECT_EQ(shown(), "s");
    engine.holdPill(false);
    scheduler->advance(2.9);
    EXPECT_EQ(shown(), "s");
    scheduler->advance(0.2);
    EXPECT_EQ(shown(), "");

    // Holding with no pill on show leaves the pending show of the next pill alone.
    engine.enqueue(pill("a"));
    engine.enqueue(pill("b"));
    engine.dismissPill();
    // "a" is gone and "b" is due when the gap ends. Cancelling that step here would leave "b"
    // waiting with nothing to bring it up.
    engine.holdPill(true);
    scheduler->advance(0.4);
    EXPECT_EQ(shown(), "b");
}

TEST_F(EventEngineTest, BatteryReadingsMakeChargingAndLowBatteryPills)
{
    struct Case {
        int previous;
        bool previousCharging;
        int current;
        bool charging;
        const char* title; // null: no pill
        const char* subtitle;
        Tint tint;
        Tier tier;
        double hold;
    };
    // A low battery pill needs a reading that crosses 20 or 10 from above while not charging. 21
    // to 20 crosses the first mark and is amber, 11 to 10 the second and is red; 25 to 9 crosses
    // both and gives one red pill. 10 to 9 and 20 to 15 cross nothing. Whether the previous
    // reading was charging does not matter for the crossing. A charging pill needs the flag to
    // turn on, at whatever level.
    const Case cases[] = {
        {21, false, 20, false, "Low Battery", "20% remaining", Tint::amber, Tier::critical, 8},
        {11, false, 10, false, "Low Battery", "10% remaining", Tint::red, Tier::critical, 8},
        {25, false, 9, false, "Low Battery", "9% remaining", Tint::red, Tier::critical, 8},
        {10, false, 9, false, nullptr, nullptr, Tint::neutral, Tier::critical, 0},
        {20, false, 15, false, nullptr, nullptr, Tint::neutral, Tier::critical, 0},
        {15, true, 15, false, nullptr, nullptr, Tint::neutral, Tier::critical, 0}, // unplugged
        {21, true, 20, false, "Low Battery", "20% remaining", Tint::amber, Tier::critical, 8},
        {15, false, 15, true, "Charging", "15%", Tint::green, Tier::transient, 3},
        {15, true, 16, true, nullptr, nullptr, Tint::neutral, Tier::critical, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.previous << (c.previousCharging ? "+" : "") << " -> " << c.current
                                        << (c.charging ? "+" : ""));
        auto s = std::make_shared<ManualScheduler>();
        EventEngine e{s};
        e.handle(SystemEvent::batteryChanged(BatteryInfo{c.previous, c.previousCharging}, std::nullopt));
        EXPECT_FALSE(e.pill().value()); // the first reading only is remembered
        // No previous reading is passed, so the engine compares with the one remembered from the
        // first call.
        e.handle(SystemEvent::batteryChanged(BatteryInfo{c.current, c.charging}, std::nullopt));
        if (!c.title) {
            EXPECT_FALSE(e.pill().value());
            continue;
        }
        ASSERT_TRUE(e.pill().value());
        const PillPresentation& p = *e.pill().value();
        EXPECT_EQ(p.sourceKey, "battery");
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.subtitle, QString::fromLatin1(c.subtitle));
        EXPECT_EQ(p.tint, c.tint);
        EXPECT_EQ(p.tier, c.tier);
        EXPECT_DOUBLE_EQ(p.hold, c.hold);
        // The level is a fraction, 0.2 for 20%. A missing level becomes -1, which no case expects.
        EXPECT_DOUBLE_EQ(p.level.value_or(-1), c.current / 100.0);
    }
}

TEST_F(EventEngineTest, BatteryReadingIsRememberedEvenWithoutAPill)
{
    // The event's own previous reading wins over the remembered one.
    battery(50, false);
    battery(20, false, BatteryInfo{21, false});
    EXPECT_EQ(shown(), "Low Battery");
    EXPECT_EQ(engine.lastBattery(), (BatteryInfo{20, false, PowerSource::battery}));

    // With battery pills off no pill shows, yet the reading is remembered: turning them back on
    // does not announce a crossing that already happened.
    engine.dismissPill();
    defaults->write(Pref::pillsBattery, false);
    // 20 to 10 would cross the lower mark, but the preference keeps the pill back. The next
    // reading compares 10 with 10 and finds no crossing; if the 10 had not been remembered, it
    // would compare with 20 and announce.
    battery(10, false);
    EXPECT_EQ(shown(), "");
    defaults->write(Pref::pillsBattery, true);
    battery(10, false);
    EXPECT_EQ(shown(), "");
    battery(10, true);
    EXPECT_EQ(shown(), "Charging");
}

TEST_F(EventEngineTest, HeadUpDisplayLingersAfterTheLastUpdate)
{
    // Updates come at 0, 0.5, 1.0, 1.5 and 2.0 s, with the volume rising to 0.4 and muted set on
    // the last.
    for (int i = 0; i < 5; ++i) {
        engine.handle(SystemEvent::volumeChanged(VolumeInfo{0.1f * float(i), i == 4, AudioDevice{3, QStringLiteral("Speakers")}}));
        ASSERT_TRUE(engine.hud().value());
        scheduler->advance(0.5);
    }
    EXPECT_EQ(engine.hud().value(), (HUDPresentation{HUDPresentation::Kind::volume, 0.4f, true, QStringLiteral("Speakers")}));
    scheduler->advance(1.05); // 1.55 s after the last update
    // The clock stands at 3.55 s. The fourth update, at 1.5 s, would have hidden the display by
    // 3.15 s at the latest, so each update has to cancel the timeout before it.
    EXPECT_TRUE(engine.hud().value());
    scheduler->advance(0.1);
    EXPECT_FALSE(engine.hud().value());

    engine.showCopied();
    EXPECT_EQ(engine.hud().value(), (HUDPresentation{HUDPresentation::Kind::copied, 0, false, QString()}));
}

TEST(EventEngine, DelayedStepsDoNothingOnceTheEngineIsGone)
{
    // Created outside the inner block so that it outlives the engine and can still be advanced
    // afterwards.
    auto scheduler = std::make_shared<ManualScheduler>();
    {
        EventEngine engine{scheduler};
        engine.enqueue(pill("a"));
        engine.enqueue(pill("b"));
        engine.showCopied();
        // Leaves two steps pending: showing "b" after the gap and hiding the copied notice.
        engine.dismissPill();
        ASSERT_GT(scheduler->pendingCount(), 0u);
    }
    EXPECT_EQ(scheduler->pendingCount(), 0u) << "the engine withdraws its steps when it goes";
    scheduler->advance(20); // ASan reports any use of the destroyed engine
}

} // namespace vesk::test::event_engine_test
