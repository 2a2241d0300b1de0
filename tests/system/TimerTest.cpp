// The timer provider's commands and events, the timer activity, its chime, and the clock texts.
#include "SystemTestSupport.h"

#include "core/ActivityTestSupport.h"
#include "support/TestSupport.h"
#include "vesk/core/TimerText.h"
#include "vesk/platform/sim/SimSessionEvents.h"
#include "vesk/platform/sim/SimSounds.h"
#include "vesk/system/TimerActivityController.h"
#include "vesk/system/SystemTrace.h"
#include "vesk/system/TimerProvider.h"

#include <gtest/gtest.h>

namespace vesk::test::timer_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Drives a timer provider with commands and hand-moved time, then feeds its events to the
// controller that shows the timer as an activity and plays its chime. A command goes in through
// `perform`, its answer comes back through the completion, and the resulting events land in a list
// or at the controller. The wall clock and the scheduler's delays are separate inputs in the first
// rig, so a test can move one without the other and imitate a suspend. The second rig takes its
// clock from the scheduler and records the controller's commands instead of running them. The pure
// text formatters are checked with tables in between.
struct TimerRig {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ManualClock clock; // moves with the scheduler unless a test jumps it alone (a suspend)
    SimSessionEvents session;
    // Built from the clock, the scheduler and a pointer to the session, so those three have to be
    // declared above it: members are built in declaration order and destroyed in reverse.
    TimerProvider provider{clock.clock(), scheduler, &session};
    std::vector<std::pair<SystemEvent::Case, TimerInfo>> events;

    TimerRig()
    {
        // The timer is copied out of the event as it arrives, so later checks see its values at
        // that moment. The dereference relies on the provider reporting nothing but events that
        // carry a timer.
        provider.start([this](const SystemEvent& e) { events.emplace_back(e.kind(), *e.timer()); });
    }
    void advance(double seconds)
    {
        // The wall clock moves before the scheduler, so a callback run by the scheduler already
        // reads the new time. In the opposite order a timer would fire while the clock still
        // showed a time before its end.
        clock.advance(seconds);
        scheduler->advance(seconds);
    }
    CommandResult run(const SystemCommand& c)
    {
        // The completion writes to a local by reference and the optional is read straight after
        // `perform`, so this helper suits commands that are answered before `perform` returns.
        std::optional<CommandResult> answer;
        provider.perform(c, [&](CommandResult r) { answer = r; });
        return *answer;
    }
    // Needs a current timer; after a completion or a cancellation there is none to dereference.
    QUuid id() const { return provider.current()->id; }
    std::vector<SystemEvent::Case> kinds() const
    {
        std::vector<SystemEvent::Case> out;
        for (const auto& e : events)
            out.push_back(e.first);
        return out;
    }
};

using E = SystemEvent::Case;

} // namespace

TEST(TimerProvider, CommandsRefusalsAndEvents)
{
    TimerRig rig;
    EXPECT_EQ(rig.run(SystemCommand::startTimer(0)), CommandResult::failed("Duration must be positive"));
    EXPECT_EQ(rig.run(SystemCommand::startTimer(-3)), CommandResult::failed("Duration must be positive"));
    // A command of another kind is "unsupported", while a timer command that can't be carried out
    // is "failed". Callers can tell the two apart.
    EXPECT_EQ(rig.run(SystemCommand::setVolume(0.5f)), CommandResult::unsupported("Not a timer command"));
    EXPECT_EQ(rig.run(SystemCommand::pauseTimer(QUuid::createUuid())), CommandResult::failed("No such timer"));
    // None of the four refusals above may leave an event behind.
    EXPECT_TRUE(rig.events.empty());

    ASSERT_EQ(rig.run(SystemCommand::startTimer(300, QStringLiteral("Tea"))), CommandResult::ok());
    const QUuid first = rig.id();
    EXPECT_EQ(rig.provider.current()->label, QStringLiteral("Tea"));
    rig.advance(100);
    ASSERT_EQ(rig.run(SystemCommand::pauseTimer(first)), CommandResult::ok());
    // 300 s less the 100 s that passed.
    EXPECT_EQ(rig.provider.current()->pausedRemaining, 200.0);
    EXPECT_EQ(rig.run(SystemCommand::pauseTimer(first)), CommandResult::ok()) << "pausing a paused timer";
    // Adding zero is refused with the same words as an unknown id, although this timer exists.
    EXPECT_EQ(rig.run(SystemCommand::addTimerTime(first, 0)), CommandResult::failed("No such timer"));
    EXPECT_EQ(rig.run(SystemCommand::addTimerTime(first, 60)), CommandResult::ok());
    // 200 + 60 = 260, still below the started 300, so the duration on the next line stays as it
    // was. It grows only when the remaining time would exceed it.
    EXPECT_EQ(rig.provider.current()->pausedRemaining, 260.0);
    EXPECT_EQ(rig.provider.current()->duration, 300.0);
    EXPECT_EQ(rig.run(SystemCommand::resetTimer(first)), CommandResult::ok());
    EXPECT_EQ(rig.provider.current()->pausedRemaining, 300.0) << "reset stays paused at the started length";
    EXPECT_EQ(rig.run(SystemCommand::resumeTimer(first)), CommandResult::ok());
    // Resuming is not as lenient as pausing: a second pause above was answered ok, a second resume
    // is a failure.
    EXPECT_EQ(rig.run(SystemCommand::resumeTimer(first)), CommandResult::failed("No paused timer"));
    // The resumed timer has 300 - 280 = 20 s left. Taking 60 away would give -40, so the result is
    // held at 1 s and the timer still completes through its normal path.
    rig.advance(280);
    EXPECT_EQ(rig.run(SystemCommand::addTimerTime(first, -60)), CommandResult::ok());
    EXPECT_EQ(rig.provider.current()->remaining(rig.clock.now()), 1.0) << "a subtraction leaves one second";

    // A new start replaces the running timer.
    ASSERT_EQ(rig.run(SystemCommand::startTimer(30)), CommandResult::ok());
    // The replacement has its own id, so a command still holding the old id can't touch the new
    // timer.
    EXPECT_NE(rig.id(), first);
    EXPECT_EQ(rig.run(SystemCommand::cancelTimer(first)), CommandResult::failed("No such timer"));
    // The five updates are the first pause, the added minute, the reset, the first resume and the
    // subtraction. The repeated pause and the refused commands report nothing, and the replacement
    // reports the old timer's cancellation before the new one's start.
    EXPECT_EQ(rig.kinds(), (std::vector{E::timerStarted, E::timerUpdated, E::timerUpdated, E::timerUpdated,
                                        E::timerUpdated, E::timerUpdated, E::timerCancelled, E::timerStarted}));

    // Stops just short of the 30 s end to show that nothing fires early; the next 0.1 s reaches
    // it.
    rig.advance(29.9);
    EXPECT_EQ(rig.events.back().first, E::timerStarted);
    rig.advance(0.1);
    EXPECT_EQ(rig.events.back().first, E::timerCompleted);
    EXPECT_EQ(rig.events.back().second.endDate, rig.clock.now());
    // A completed timer is no longer current, so its last state is available from the completion
    // event alone.
    EXPECT_FALSE(rig.provider.current());
}

TEST(TimerProvider, AddingTimeGrowsTheDurationAndResetRestoresIt)
{
    TimerRig rig;
    rig.run(SystemCommand::startTimer(60));
    rig.advance(30);
    rig.run(SystemCommand::pauseTimer(rig.id()));
    rig.run(SystemCommand::addTimerTime(rig.id(), 60));
    // 60 - 30 = 30 s left, plus 60 makes 90. That is more than the started 60, so the duration
    // rises to 90 too and the remaining time doesn't exceed the whole.
    EXPECT_EQ(rig.provider.current()->pausedRemaining, 90.0);
    EXPECT_EQ(rig.provider.current()->duration, 90.0);
    rig.run(SystemCommand::resumeTimer(rig.id()));
    // Reset on a running timer goes back to the started 60 s, not the grown 90, and begins a full
    // run from the present time.
    rig.run(SystemCommand::resetTimer(rig.id()));
    EXPECT_EQ(rig.provider.current()->duration, 60.0);
    EXPECT_EQ(rig.provider.current()->remaining(rig.clock.now()), 60.0);
}

TEST(TimerProvider, APassedEndDateWhilePausingKeepsZeroAndResumeFiresAtOnce)
{
    TimerRig rig;
    rig.run(SystemCommand::startTimer(10));
    rig.clock.advance(11); // the clock passed the end before the scheduler ran the fire
    rig.run(SystemCommand::pauseTimer(rig.id()));
    // The plain difference would be 10 - 11 = -1 s; the paused remainder stops at zero.
    EXPECT_EQ(rig.provider.current()->pausedRemaining, 0.0);
    rig.run(SystemCommand::resumeTimer(rig.id()));
    // Moves no time, but lets the scheduler run what is already due, here the fire for a timer
    // resumed with nothing left.
    rig.scheduler->advance(0);
    EXPECT_EQ(rig.events.back().first, E::timerCompleted);
}

TEST(TimerProvider, ASuspendPastTheEndFiresAtWake)
{
    TimerRig rig;
    rig.run(SystemCommand::startTimer(60));
    rig.advance(10);
    // Suspended: the wall clock moves on, the scheduler's delays do not.
    rig.session.sleep();
    // 50 s were left at the suspend, so 120 s of wall time passes the end while the scheduler
    // still counts its old delay.
    rig.clock.advance(120);
    rig.session.wake();
    rig.scheduler->advance(0);
    ASSERT_EQ(rig.events.back().first, E::timerCompleted);
    // The delay armed before the suspend must be gone as well, or it would fire a second time
    // later.
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u);

    // A wake before the end re-arms for the time that is really left.
    rig.run(SystemCommand::startTimer(60));
    rig.session.sleep();
    rig.clock.advance(20);
    rig.session.wake();
    // 60 - 20 = 40 s are left at the wake, so 39.9 s is still too early. A delay that had kept its
    // first length would need the full 60.
    rig.advance(39.9);
    EXPECT_EQ(rig.events.back().first, E::timerStarted);
    rig.advance(0.1);
    EXPECT_EQ(rig.events.back().first, E::timerCompleted);
}

// Part seconds round up, so a running timer doesn't show 0:00 before its end: 0.2 gives 0:01 and
// 59.2 gives 1:00. The rounding comes before the split into hours, which is why 3599.2 reads
// 1:00:00. Hours have no upper wrap, and values below zero read 0:00 without a sign.
TEST(TimerText, Clock)
{
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"},        {0.2, "0:01"},       {59.2, "1:00"},    {61, "1:01"},
                 {599, "9:59"},      {3599.5, "1:00:00"}, {3599.2, "1:00:00"}, {3661, "1:01:01"},
                 {360000, "100:00:00"}, {-5, "0:00"},     {-0.4, "0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatTimerClock(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

// The words drop what is left over below a minute once a minute is reached: 119 s is "1 min" and
// 3659 s is "1 h". The choice of unit follows rounding, as 59.5 s gives "1 min" and not "60 sec".
// Unlike the clock text, a negative value keeps its sign.
TEST(TimerText, DurationWordsAndCompletionSubtitle)
{
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{45, "45 sec"}, {59.5, "1 min"}, {119, "1 min"}, {1500, "25 min"}, {3600, "1 h"},
                 {3659, "1 h"},  {3660, "1 h 1 min"}, {5400, "1 h 30 min"}, {-3, "-3 sec"}};
    for (const Case& c : cases)
        EXPECT_EQ(timerDurationWords(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    EXPECT_EQ(timerCompletionSubtitle(QStringLiteral("Tea"), 300), QStringLiteral("Tea · 5 min"));
    // An empty label and an absent one both drop the separator along with the name.
    EXPECT_EQ(timerCompletionSubtitle(QString(), 300), QStringLiteral("5 min"));
    EXPECT_EQ(timerCompletionSubtitle(std::nullopt, 45), QStringLiteral("45 sec"));
}

namespace {

// The provider and the controller wired as the composition root wires them.
struct TimerActivityRig {
    ScopedDefaults defaults;
    ActivityRig activities;
    SimSounds sounds;
    int jiggles = 0;
    // Its clock is derived from the same scheduler that runs its delays, so the two can't drift
    // apart here; suspends are covered with the other rig.
    TimerProvider provider{activities.scheduler->clockFrom(kActivityEpoch),
                           activities.scheduler};
    RecordingRoute route;
    // The controller sends its commands to the recording route and not to the provider. Performing
    // an action therefore leaves the timer itself unchanged, and a test reads the outcome from
    // `route.sent`.
    TimerActivityController controller{activities.manager, route.route(), sounds, activities.scheduler, [this] { ++jiggles; }};

    TimerActivityRig()
    {
        provider.start([this](const SystemEvent& e) { controller.handle(e); });
        route.answers.clear();
    }
    // Runs the command against the provider as the registry would.
    void send(const SystemCommand& c)
    {
        // Goes round the route, so `route.sent` holds what the controller issued and nothing the
        // test itself sent.
        provider.perform(c, [](CommandResult) {});
    }
    // Gives nothing when the activity is absent, has no payload, or carries a payload of another
    // type, so a test can ask without knowing the state first.
    std::optional<TimerInfo> info() const
    {
        const auto a = activities.manager.activity(QStringLiteral("timer"));
        if (!a || !a->payload || !std::holds_alternative<TimerInfo>(*a->payload))
            return std::nullopt;
        return std::get<TimerInfo>(*a->payload);
    }
};

} // namespace

TEST(TimerActivityController, StartedUpdatedCompletedWithChimesAndAJiggle)
{
    TimerActivityRig rig;
    rig.send(SystemCommand::startTimer(300, QStringLiteral("Tea")));
    const auto started = rig.activities.manager.activity(QStringLiteral("timer"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->title, QStringLiteral("Timer started"));
    EXPECT_EQ(started->subtitle, QStringLiteral("5:00"));
    EXPECT_EQ(started->category, ActivityCategory::live);
    QStringList ids;
    for (const auto& item : started->actions)
        ids << item.id;
    EXPECT_EQ(ids, (QStringList{"reset", "pause", "resume", "addMinute", "stop", "dismiss"}));
    // The argument is a time since the start of the test, not a step: 3 here and 360 below are 357
    // s apart.
    rig.activities.at(3);
    EXPECT_EQ(rig.activities.stateOf("timer"), "active") << "it persists after its beats";

    rig.send(SystemCommand::addTimerTime(rig.info()->id, 60));
    EXPECT_EQ(rig.info()->duration, 357.0) << "updated in place: 297 s left plus 60";

    // The new end is 3 + 357 = 360 s.
    rig.activities.at(360);
    const auto done = rig.activities.manager.activity(QStringLiteral("timer"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->state, ActivityState::completed);
    EXPECT_EQ(done->completion,
              (ActivityCompletion{"Timer complete", QStringLiteral("Tea · 5 min"), QStringLiteral("dismiss"), QStringLiteral("stop.fill")}));
    EXPECT_EQ(rig.jiggles, 1);
    rig.activities.at(362.5);
    // The three chimes have all started within 2.5 s of the completion.
    EXPECT_EQ(rig.sounds.played, (QStringList{"Glass", "Glass", "Glass"}));
    rig.activities.at(365.5);
    // The completed activity stays for a while and then expires by itself, by 5.5 s after the end
    // at the latest, and no fourth chime follows.
    EXPECT_EQ(rig.activities.stateOf("timer"), "ended expired");
    EXPECT_EQ(rig.sounds.played.size(), 3);
}

TEST(TimerActivityController, ChimesEvenWhenTheActivityWasDismissed)
{
    TimerActivityRig rig;
    rig.send(SystemCommand::startTimer(10));
    rig.activities.at(1);
    // Dismissing ends the activity but not the timer, so the provider still completes at 10 s and
    // the controller has to chime with no activity on show.
    rig.activities.manager.perform(QStringLiteral("dismiss"), QStringLiteral("timer"));
    EXPECT_EQ(rig.activities.stateOf("timer"), "ended dismissed");
    rig.activities.at(13);
    EXPECT_EQ(rig.sounds.played.size(), 3);
    EXPECT_EQ(rig.jiggles, 1);
}

TEST(TimerActivityController, CancellingStopsTheChimeAndEndsTheActivity)
{
    TimerActivityRig rig;
    rig.send(SystemCommand::startTimer(5));
    rig.activities.at(5);
    rig.send(SystemCommand::startTimer(60)); // a new timer does not silence the last one's chime
    rig.activities.at(5.5);
    // Half a second after the end one chime has started and the next is still pending.
    EXPECT_EQ(rig.sounds.played.size(), 1);
    // The id is the new timer's, yet the cancellation silences the chime left over from the
    // finished one: chime state is not tied to a timer id.
    rig.send(SystemCommand::cancelTimer(rig.info()->id));
    EXPECT_EQ(rig.activities.stateOf("timer"), "ended dismissed");
    EXPECT_EQ(rig.sounds.stopped, (QList<Sounds::SoundID>{1})) << "the chime sounding is stopped too";
    rig.activities.at(10);
    EXPECT_EQ(rig.sounds.played.size(), 1) << "the cancellation stopped the pending chimes";
}

TEST(TimerActivityController, DismissingStopsTheLastChimeStarted)
{
    TimerActivityRig rig;
    rig.send(SystemCommand::startTimer(5));
    rig.activities.at(6.5);
    ASSERT_EQ(rig.sounds.played.size(), 2);
    const Activity timer = *rig.activities.manager.activity(QStringLiteral("timer"));
    rig.controller.perform(QStringLiteral("dismiss"), timer);
    // The first chime was let go when the second started; only the second is still held.
    EXPECT_EQ(rig.sounds.stopped, (QList<Sounds::SoundID>{2}));
    // The third chime would have been due by now; the dismissal removed it as well as stopping the
    // sound in progress.
    rig.activities.at(10);
    EXPECT_EQ(rig.sounds.played.size(), 2);
    EXPECT_EQ(rig.sounds.stopped.size(), 1);
}

TEST(TimerActivityController, ActionsBecomeCommandsAndRefusalsAreTraced)
{
    TimerActivityRig rig;
    rig.send(SystemCommand::startTimer(300));
    const Activity timer = *rig.activities.manager.activity(QStringLiteral("timer"));
    const QUuid id = rig.info()->id;
    const TraceMark mark;
    // The route takes these in order for pause, resume and reset. Later commands find the queue
    // empty and are answered ok.
    rig.route.answers = {CommandResult::ok(), CommandResult::failed("No such timer"),
                         CommandResult::unsupported("Timer is unavailable")};
    for (const char* action : {"pause", "resume", "reset", "addMinute", "subtractMinute", "stop", "dismiss", "nonsense"})
        rig.controller.perform(QString::fromLatin1(action), timer);
    // Eight actions give six commands: "dismiss" and the unknown word send none. The minute
    // actions differ just in the sign of their 60 s.
    EXPECT_EQ(rig.route.sent, (QList<SystemCommand>{SystemCommand::pauseTimer(id), SystemCommand::resumeTimer(id),
                                                    SystemCommand::resetTimer(id), SystemCommand::addTimerTime(id, 60),
                                                    SystemCommand::addTimerTime(id, -60), SystemCommand::cancelTimer(id)}));
    // Refusals are written with the action's word; the accepted pause leaves no line.
    EXPECT_EQ(mark.lines("timer "),
              (QStringList{"timer resume → failed(\"No such timer\")", "timer reset → unsupported(reason: \"Timer is unavailable\")"}));

    // The timer's id comes from the payload, so without one there is nothing to address and the
    // action is dropped.
    Activity bare = timer;
    bare.payload.reset();
    rig.route.sent.clear();
    rig.controller.perform(QStringLiteral("pause"), bare);
    EXPECT_TRUE(rig.route.sent.isEmpty());
}

TEST(TimerProvider, ARestartedProviderStillFiresItsRunningTimer)
{
    TimerRig rig;
    rig.run(SystemCommand::startTimer(30));
    rig.provider.stop();
    rig.advance(10);
    rig.provider.start([&](const SystemEvent& e) { rig.events.emplace_back(e.kind(), *e.timer()); });
    // 10 s while stopped plus 20 s after the restart make the full 30: stopping neither discards
    // the timer nor extends it.
    rig.advance(20);
    EXPECT_EQ(rig.events.back().first, E::timerCompleted);
}

TEST(SystemTrace, PrintedResultsQuoteTheirText)
{
    EXPECT_EQ(Trace::printedResult(CommandResult::failed("No such timer")), QStringLiteral("failed(\"No such timer\")"));
    // Quotes, backslashes and line breaks are escaped, so a result stays on one trace line and its
    // end can be recognised.
    EXPECT_EQ(Trace::printedResult(CommandResult::unsupported("say \"hi\"\\now\n")),
              QStringLiteral("unsupported(reason: \"say \\\"hi\\\"\\\\now\\n\")"));
    EXPECT_EQ(Trace::printedResult(CommandResult::ok()), QStringLiteral("ok"));
}

} // namespace vesk::test::timer_test
