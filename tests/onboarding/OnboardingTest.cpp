/*
 * Checks when the onboarding tour starts after launch, what moves it from step to step, and what
 * its take-over step writes to the settings, the volume key tap and the screen capture store. A
 * tour begins at a step, opens its detail, moves on by a practised gesture or a direct `advance`,
 * applies the take-over choice and finishes by setting both launch flags. Tests and table cases
 * build their own `TourRig`, so stored values do not leak between them. Time passes only through
 * the rig's scheduler. Trace checks need their mark taken just before the action, as they read the
 * lines since then.
 */
#include "OnboardingTestSupport.h"

#include "vesk/core/PreferenceKeys.h"

namespace vesk {
namespace {

using namespace vesk::test;
using Step = Onboarding::Step;
using Gesture = Onboarding::Gesture;
using TakeOver = Onboarding::TakeOver;

TEST(Onboarding, LaunchSchedulingFollowsTheTwoFlags)
{
    struct Case {
        bool done, asked;
        std::optional<Step> begins;
        QString title, subtitle;
    };
    // The asked flag matters only once the tour is done: an unfinished tour starts at hello either
    // way, and a finished one comes back just for the take-over question if that was never asked.
    const QList<Case> cases{
        {false, false, Step::hello, "Hi, I’m vesk", "Click to get started"},
        {false, true, Step::hello, "Hi, I’m vesk", "Click to get started"},
        {true, false, Step::takeOver, "Something new in vesk", "Click to see"},
        {true, true, std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("done %1 asked %2").arg(c.done).arg(c.asked).toStdString());
        TourRig rig;
        rig.defaults->write(Pref::onboardingDone, c.done);
        rig.defaults->write(Pref::onboardingTakeOverAsked, c.asked);
        const quint64 start = traceMark();
        rig.tour.scheduleAtLaunch();
        rig.scheduler->advance(1.1);
        EXPECT_FALSE(rig.welcome()) << "nothing before 1.2 s";
        rig.scheduler->advance(0.1);
        if (!c.begins) {
            EXPECT_FALSE(rig.welcome());
            EXPECT_EQ(traceLinesSince(start, "onboarding:"), QStringList{}) << "a tour done before says nothing";
            // A timer left behind could still start the tour later, so silence alone is not
            // enough.
            EXPECT_EQ(rig.scheduler->pendingCount(), 0u);
            continue;
        }
        const auto welcome = rig.welcome();
        ASSERT_TRUE(welcome);
        EXPECT_EQ(welcome->kind, ActivityKind::welcome);
        EXPECT_EQ(welcome->title, c.title);
        EXPECT_EQ(welcome->subtitle, c.subtitle);
        EXPECT_EQ(rig.tour.step.value(), *c.begins);
        EXPECT_EQ(rig.tour.firstStep(), *c.begins);
        EXPECT_EQ(traceLinesSince(start, "onboarding:"), QStringList{"onboarding: start at " + Onboarding::toString(*c.begins)});
        EXPECT_FALSE(rig.tour.isWelcomeOpen());
        rig.scheduler->advance(Onboarding::openDelay);
        EXPECT_TRUE(rig.tour.isWelcomeOpen()) << "the detail opens without a click";
    }
}

TEST(Onboarding, WithoutAManagerTheTourIsInert)
{
    TourRig rig;
    rig.tour.setManager(nullptr);
    const quint64 start = traceMark();
    // Without a manager `begin` does not even move the step, which is why the trace below says
    // "done at hello" and not swipe. `finish` still writes both flags, so the next launch has
    // nothing to schedule.
    rig.tour.begin(Step::swipe);
    rig.tour.didPerform(Gesture::click);
    EXPECT_EQ(rig.tour.step.value(), Step::hello);
    EXPECT_FALSE(rig.tour.isWelcomeOpen());
    rig.tour.finish();
    EXPECT_TRUE(rig.defaults->read(Pref::onboardingDone));
    EXPECT_TRUE(rig.defaults->read(Pref::onboardingTakeOverAsked));
    EXPECT_EQ(traceLinesSince(start, "onboarding:"), QStringList{"onboarding: done at hello"});
}

TEST(Onboarding, DidPerformCountsOnlyTheStepsOwnGestureWhileTheDetailIsOpen)
{
    struct Case {
        const char* name;
        Step step;
        Gesture gesture;
        bool open;
        bool counts;
    };
    const QList<Case> cases{
        {"click at click", Step::click, Gesture::click, true, true},
        {"sideways at swipe", Step::swipe, Gesture::swipeSideways, true, true},
        {"up at swipeUp", Step::swipeUp, Gesture::swipeUp, true, true},
        {"down at quiet", Step::quiet, Gesture::swipeDown, true, true},
        {"detail closed", Step::click, Gesture::click, false, false},
        {"step without a gesture", Step::hello, Gesture::click, true, false},
        {"other gesture", Step::swipe, Gesture::swipeUp, true, false},
        {"permission step", Step::accessibility, Gesture::swipeDown, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TourRig rig;
        // `begin` alone leaves the detail closed at this point, so in the "detail closed" case the
        // right gesture comes too early to count.
        if (c.open)
            rig.beginOpen(c.step);
        else
            rig.tour.begin(c.step);
        // Only the open card that practises closing takes the island's close as its practice.
        EXPECT_EQ(rig.tour.takesClose(), c.open && c.step == Step::swipeUp);
        const quint64 start = traceMark();
        // Performed twice on purpose: the second must neither trace again nor bring about another
        // advance.
        rig.tour.didPerform(c.gesture);
        rig.tour.didPerform(c.gesture);
        EXPECT_EQ(rig.tour.practiced.value(), c.counts);
        EXPECT_EQ(traceLinesSince(start, "onboarding: practised").size(), c.counts ? 1 : 0) << "traced once at most";
        rig.scheduler->advance(1.0);
        EXPECT_EQ(rig.tour.step.value(), c.step);
        rig.scheduler->advance(0.1);
        // The expected step relies on the enum being declared in tour order, so that swipe + 1 is
        // swipeUp. A step inserted in the enum changes what these cases expect.
        EXPECT_EQ(rig.tour.step.value(), c.counts ? Step(int(c.step) + 1) : c.step) << "one advance, 1.1 s later";
        EXPECT_FALSE(rig.tour.practiced.value());
        // A second advance caused by the repeated gesture would come due within these 5 s and move
        // the tour one step too far.
        rig.scheduler->advance(5);
        EXPECT_EQ(rig.tour.step.value(), c.counts ? Step(int(c.step) + 1) : c.step);
        if (c.step == Step::swipeUp && c.counts)
            EXPECT_FALSE(rig.tour.takesClose()) << "past that step, a close closes again";
    }
}

TEST(Onboarding, AManualAdvanceWithinThePracticeDelayWinsOverTheDelayedOne)
{
    TourRig rig;
    rig.beginOpen(Step::swipe);
    rig.tour.didPerform(Gesture::swipeSideways);
    rig.scheduler->advance(0.5);
    rig.tour.advance();
    EXPECT_EQ(rig.tour.step.value(), Step::swipeUp);
    // This is 1.5 s after the gesture, past the 1.1 s at which the delayed advance was due. Had
    // the manual advance not cancelled its effect, the tour would now be one step beyond swipeUp.
    rig.scheduler->advance(1.0);
    EXPECT_EQ(rig.tour.step.value(), Step::swipeUp);
}

TEST(Onboarding, AdvanceMovesOnAppliesTheChoiceOrFinishes)
{
    struct Case {
        // `first` is where the tour began and `at` is where `advance` is called. Both are needed
        // because take-over leads to done in a full tour but finishes one that began at take-over.
        Step first, at;
        std::optional<Step> next; // none: finished
        bool applied;
    };
    const QList<Case> cases{
        {Step::hello, Step::hello, Step::click, false},
        {Step::hello, Step::messages, Step::takeOver, false},
        {Step::hello, Step::takeOver, Step::done, true},
        {Step::takeOver, Step::takeOver, std::nullopt, true},
        {Step::hello, Step::done, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Onboarding::toString(c.at).toStdString());
        TourRig rig;
        rig.beginOpen(c.first);
        // Jumps straight to the step without walking through the ones between; `firstStep` keeps
        // the value from `beginOpen`.
        rig.tour.step.set(c.at);
        const quint64 start = traceMark();
        rig.tour.advance();
        const QStringList lines = traceLinesSince(start, "onboarding:");
        EXPECT_EQ(lines.filter("take over").size(), c.applied ? 1 : 0);
        // Either way sets this flag: applying the choice or finishing. In the hello to done case
        // nothing is applied by this call, yet finishing marks the question as asked.
        EXPECT_EQ(rig.defaults->read(Pref::onboardingTakeOverAsked), c.applied || !c.next);
        if (c.next) {
            EXPECT_EQ(rig.tour.step.value(), *c.next);
            EXPECT_TRUE(rig.welcome());
            EXPECT_FALSE(rig.defaults->read(Pref::onboardingDone));
        } else {
            EXPECT_TRUE(lines.contains("onboarding: done at " + Onboarding::toString(c.at)));
            EXPECT_FALSE(rig.welcome()) << "ended as dismissed";
            EXPECT_TRUE(rig.defaults->read(Pref::onboardingDone));
        }
    }
}

TEST(Onboarding, TakeOverWritesTheThreeStoresAndTheScreenshotPreviewOnlyWhenItMustChange)
{
    struct Case {
        const char* name;
        Onboarding::TakeOverSet chosen;
        // No value means that the key is absent, which counts as the preview being shown. Hiding
        // it therefore writes false over absent or true, while showing it again removes a stored
        // false instead of writing true. Where the state already fits, the store stays as it was
        // and no preview line is traced.
        std::optional<bool> thumbnail; // before
        std::optional<bool> after;
        QStringList preview;
    };
    const Onboarding::TakeOverSet all = Onboarding::allTakeOvers();
    const QList<Case> cases{
        {"all, absent", all, std::nullopt, false, {"screenshot preview: hidden"}},
        {"all, true", all, true, false, {"screenshot preview: hidden"}},
        {"all, already false", all, false, false, {}},
        {"none, false", {}, false, std::nullopt, {"screenshot preview: shown"}},
        {"none, absent", {}, std::nullopt, std::nullopt, {}},
        {"none, true", {}, true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TourRig rig;
        if (c.thumbnail)
            rig.defaults.screenCapture().set("show-thumbnail", *c.thumbnail);
        rig.beginOpen(Step::hello);
        rig.tour.step.set(Step::takeOver);
        rig.tour.takeOver.set(c.chosen);
        const quint64 start = traceMark();
        rig.tour.advance();
        // The cases choose all or nothing, so one flag gives the expected state of both the
        // setting and the key tap.
        const bool on = !c.chosen.empty();
        EXPECT_EQ(rig.defaults->read(Pref::notificationsOnlyInVesk), on);
        EXPECT_EQ(rig.tap.enabled().value(), on);
        EXPECT_EQ(rig.defaults.screenCapture().boolValue("show-thumbnail"), c.after);
        EXPECT_EQ(traceLinesSince(start, "screenshot preview:"), c.preview);
        // The names appear in the order notifications, volume, screenshots, and an empty choice is
        // still traced, as an empty pair of brackets.
        EXPECT_EQ(traceLinesSince(start, "onboarding: take over"),
                  QStringList{on ? "onboarding: take over [vesk.Onboarding.TakeOver.notifications, "
                                   "vesk.Onboarding.TakeOver.volume, vesk.Onboarding.TakeOver.screenshots]"
                                 : "onboarding: take over []"});
    }
}

TEST(Onboarding, WithoutASystemScreenshotPreviewTheTakeOverNeverTouchesIt)
{
    TourRig rig;
    rig.tour.setNoScreenshotPreview("This desktop shows no such preview.");
    const Onboarding::TakeOverSet offered{TakeOver::notifications, TakeOver::volume};
    EXPECT_EQ(rig.tour.offeredTakeOvers(), offered);
    rig.beginOpen(Step::hello);
    EXPECT_EQ(rig.tour.takeOver.value(), offered) << "unanswered: all it offers";
    rig.tour.step.set(Step::takeOver);
    rig.tour.takeOver.set(Onboarding::allTakeOvers()); // even when asked for
    const quint64 start = traceMark();
    // The choice set above still includes screenshots, so it is applying it that must leave them
    // out, not just the offer.
    rig.tour.advance();
    EXPECT_FALSE(rig.defaults.screenCapture().contains("show-thumbnail"));
    EXPECT_TRUE(traceLinesSince(start, "screenshot preview:").isEmpty());

    // The advance above marked the question as asked, so this run loads the choice from the
    // stores. A stored false would normally count as screenshots being taken over; here it must
    // not.
    rig.defaults.screenCapture().set("show-thumbnail", false);
    rig.beginOpen(Step::hello);
    EXPECT_EQ(rig.tour.takeOver.value().count(TakeOver::screenshots), 0u) << "a stored value offers nothing either";
}

TEST(Onboarding, WhereNoOtherBannersExistTheTakeOverNeverTouchesOnlyInVesk)
{
    TourRig rig;
    rig.tour.setNoOtherBanners("No other banners to hide: vesk is this desktop’s notification server.");
    const Onboarding::TakeOverSet offered{TakeOver::volume, TakeOver::screenshots};
    EXPECT_EQ(rig.tour.offeredTakeOvers(), offered);
    rig.beginOpen(Step::hello);
    EXPECT_EQ(rig.tour.takeOver.value(), offered) << "unanswered: all it offers";
    rig.tour.step.set(Step::takeOver);
    rig.tour.takeOver.set(Onboarding::allTakeOvers()); // even when asked for
    rig.tour.advance();
    // Looks for the key itself, because reading the setting would give false both when it was
    // never written and when false was written.
    EXPECT_FALSE(rig.defaults->contains(Pref::keyName(Pref::notificationsOnlyInVesk.name)));

    // The question is answered by now, so the next run reads this setting back, and a stored true
    // must still not tick a choice that is not offered.
    rig.defaults->write(Pref::notificationsOnlyInVesk, true);
    rig.beginOpen(Step::hello);
    EXPECT_EQ(rig.tour.takeOver.value().count(TakeOver::notifications), 0u) << "a stored value offers nothing either";
}

// Volume keys another program holds (GNOME's and KDE's key handlers do): the take-over says so and
// is neither offered nor applied; keys that come free by the take-over step are offered again.
TEST(Onboarding, VolumeKeysHeldElsewhereAreNotOfferedAndTheChoiceLeavesTheTapAlone)
{
    TourRig rig;
    rig.keys.heldElsewhere = true;
    rig.beginOpen(Step::hello);
    EXPECT_EQ(rig.tour.takeOverUnavailableReason(TakeOver::volume), "Another program holds the volume keys.");
    EXPECT_EQ(rig.tour.takeOver.value().count(TakeOver::volume), 0u);
    EXPECT_FALSE(rig.keys.isGrabbed()) << "looked at, not kept";
    // Starts one step early so that `advance` makes the tour arrive at take-over; setting that
    // step directly would skip the arrival.
    rig.tour.step.set(Step::messages);
    rig.tour.advance(); // to the take-over step, where the keys are looked at again
    rig.tour.takeOver.set(Onboarding::allTakeOvers());
    rig.tour.advance();
    EXPECT_FALSE(rig.tap.enabled().value());
    EXPECT_FALSE(rig.defaults->contains(Pref::keyName(Pref::volumeKeysReplaceOverlay.name))) << "the setting stays unwritten";

    rig.keys.heldElsewhere = false;
    // The advance above set this flag. Left true, the next run would load the choice from the
    // stores, where volume is off; cleared, the choice starts with all that is offered, and volume
    // is ticked again.
    rig.defaults->write(Pref::onboardingTakeOverAsked, false);
    rig.beginOpen(Step::takeOver);
    // An empty reason means that the take-over is available.
    EXPECT_EQ(rig.tour.takeOverUnavailableReason(TakeOver::volume), "");
    EXPECT_EQ(rig.tour.takeOver.value().count(TakeOver::volume), 1u);
    // Now the choice reaches the tap, and the keys stay grabbed, unlike the earlier look that let
    // them go.
    rig.tour.advance();
    EXPECT_TRUE(rig.tap.enabled().value());
    EXPECT_TRUE(rig.keys.isGrabbed());
}

TEST(Onboarding, ASecondRunLoadsTheChoiceFromTheStoresOnceAnswered)
{
    TourRig rig;
    rig.beginOpen(Step::hello);
    EXPECT_EQ(rig.tour.takeOver.value(), Onboarding::allTakeOvers()) << "unanswered: all three";
    // From here on each part is read from its own store: notifications from the setting, volume
    // from the tap, and screenshots from the thumbnail value, which is inverted. With the
    // thumbnail on and the tap untouched, notifications alone remain.
    rig.defaults->write(Pref::onboardingTakeOverAsked, true);
    rig.defaults->write(Pref::notificationsOnlyInVesk, true);
    rig.defaults.screenCapture().set("show-thumbnail", true);
    rig.beginOpen(Step::hello);
    EXPECT_EQ(rig.tour.takeOver.value(), Onboarding::TakeOverSet{TakeOver::notifications});
    // Turning the tap on and the thumbnail off adds the two missing parts, so the loaded choice is
    // the full set again.
    rig.tap.setEnabled(true);
    rig.defaults.screenCapture().set("show-thumbnail", false);
    // Plain `begin` is enough, since the choice is loaded when the tour begins and not when its
    // detail opens.
    rig.tour.begin(Step::hello);
    EXPECT_EQ(rig.tour.takeOver.value(), Onboarding::allTakeOvers());
}

} // namespace
} // namespace vesk
