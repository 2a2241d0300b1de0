// The call activity: ringing, in progress, ended, declined, and the ringing phone before its alert.
#include "CallsTestSupport.h"

#include "vesk/core/ActivityManager.h"

#include <gtest/gtest.h>

namespace vesk::test::call_activity_controller_test {

using namespace vesk;
using namespace vesk::test;

namespace {

const QString call = QStringLiteral("call");

bool detailOpen(const CallRig& rig)
{
    const auto a = rig.manager.activity(call);
    return a && a->interaction.isDetail();
}

TEST(CallActivityController, AReadableAlertRingsAndOpensTheCard)
{
    CallRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna Lopez"), QStringLiteral("Mobile")));
    ASSERT_TRUE(rig.shown());
    EXPECT_EQ(rig.shown()->name, "Anna Lopez");
    EXPECT_EQ(rig.shown()->detail, QStringLiteral("Mobile"));
    EXPECT_TRUE(rig.shown()->canAnswer && rig.shown()->canDecline);
    EXPECT_TRUE(rig.shown()->phase.is(CallInfo::Phase::Case::ringing));
    EXPECT_TRUE(detailOpen(rig));
    EXPECT_EQ(rig.manager.activity(call)->category, ActivityCategory::critical);
    EXPECT_TRUE(rig.traced("call: ringing (mic: none; sound: none)"));

    // A reading without buttons while nothing rings is not a call.
    CallRig idle;
    idle.controller.callBannerChanged(CallRig::inCall());
    EXPECT_FALSE(idle.manager.activity(call));
}

TEST(CallActivityController, TheAlertGoingAwayBrieflyTakesNoDecision)
{
    CallRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.at(1);
    rig.controller.callBannerChanged(std::nullopt);
    rig.at(2.1);
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.at(30);
    EXPECT_TRUE(rig.shown() && rig.shown()->phase.is(CallInfo::Phase::Case::ringing));
    EXPECT_FALSE(rig.controller.pendingMiss());
}

TEST(CallActivityController, AGoneAlertWithCallAudioIsACallInProgress)
{
    CallRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.mic = true;
    rig.controller.callBannerChanged(std::nullopt);
    rig.at(1.1);
    EXPECT_FALSE(rig.controller.ongoing());
    rig.at(1.3);
    ASSERT_TRUE(rig.controller.ongoing());
    EXPECT_TRUE(rig.shown()->phase.is(CallInfo::Phase::Case::active));
    EXPECT_TRUE(rig.traced("call: active (mic: none)")); // the rig's microphone is not a listed process
}

TEST(CallActivityController, AnsweredHereTheWatchStartsAtOnceAndTheCardClosesHalfASecondLater)
{
    CallRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.controller.setAnsweredHere(true);
    rig.at(2);
    rig.controller.callBannerChanged(CallRig::inCall());
    EXPECT_TRUE(rig.controller.ongoing());
    EXPECT_TRUE(detailOpen(rig));
    rig.at(2.49);
    EXPECT_TRUE(detailOpen(rig));
    rig.at(2.51);
    EXPECT_FALSE(detailOpen(rig));
}

TEST(CallActivityController, AnAlertThatLosesItsButtonsWhileAudioRunsIsAnsweredAfterASecond)
{
    for (const bool audioStops : {false, true}) {
        SCOPED_TRACE(audioStops);
        CallRig rig;
        rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
        rig.mic = true;
        rig.controller.callBannerChanged(CallRig::inCall(false));
        rig.at(0.5);
        rig.mic = !audioStops;
        rig.at(1.01);
        EXPECT_EQ(rig.controller.ongoing().has_value(), !audioStops);
        EXPECT_EQ(rig.shown()->phase.is(CallInfo::Phase::Case::ringing), audioStops);
    }
}

// Starts a call in progress at t = 0 with call audio on.
void startCall(CallRig& rig)
{
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.mic = true;
    rig.controller.startInCallWatch();
}

TEST(CallActivityController, CallAudioEndsTheCallAfterTheGrace)
{
    CallRig rig;
    startCall(rig);
    rig.at(10);
    rig.mic = false; // a pause of one second or less goes unnoticed
    rig.at(11);
    rig.mic = true;
    rig.at(20);
    EXPECT_TRUE(rig.controller.ongoing());
    rig.mic = false;
    rig.at(21.0);
    EXPECT_TRUE(rig.controller.ongoing());
    rig.at(21.25);
    EXPECT_FALSE(rig.controller.ongoing());
    EXPECT_TRUE(rig.traced("call: audio off"));
    EXPECT_TRUE(rig.traced("call: ended"));
    EXPECT_FALSE(rig.controller.inCallWatchRunning());

    CallRig silent;
    silent.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    silent.controller.startInCallWatch();
    silent.at(25);
    EXPECT_TRUE(silent.controller.ongoing());
    silent.at(25.25);
    EXPECT_FALSE(silent.controller.ongoing());
    EXPECT_TRUE(silent.traced("call: no audio"));
}

TEST(CallActivityController, AnEndedCallShowsItsDurationForTwoAndAHalfSeconds)
{
    struct Row {
        double seconds;
        const char* clock;
    };
    for (const Row row : {Row{74.3, "1:15"}, Row{3725, "1:02:05"}}) {
        SCOPED_TRACE(row.clock);
        CallRig rig;
        startCall(rig);
        rig.at(row.seconds);
        rig.controller.endCall();
        const auto a = rig.manager.activity(call);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->state, ActivityState::completed);
        ASSERT_TRUE(a->completion);
        EXPECT_EQ(a->completion->title, "Call Ended");
        EXPECT_EQ(a->completion->subtitle, QString::fromLatin1(row.clock));
        EXPECT_FALSE(rig.controller.info());
        rig.at(row.seconds + 2.39);
        EXPECT_TRUE(rig.manager.activity(call));
        rig.at(row.seconds + 2.41);
        EXPECT_FALSE(rig.manager.activity(call));
    }
}

TEST(CallActivityController, AnAlertJustAfterCallEndedIsANewLiveCall)
{
    CallRig rig;
    startCall(rig);
    rig.at(30);
    rig.controller.endCall();
    rig.at(31);
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Ben")));
    rig.at(40);
    const auto a = rig.manager.activity(call);
    ASSERT_TRUE(a);
    EXPECT_NE(a->state, ActivityState::completed);
    EXPECT_EQ(a->title, "Ben");
    EXPECT_FALSE(a->completion);
    EXPECT_TRUE(detailOpen(rig));
}

TEST(CallActivityController, ASecondCallDuringACall)
{
    // Its alert goes away unanswered: the first call comes back, active since its start.
    CallRig rig;
    startCall(rig);
    const QDateTime since = *rig.shown()->phase.since();
    rig.at(5);
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Ben")));
    EXPECT_EQ(rig.shown()->name, "Ben");
    rig.controller.callBannerChanged(std::nullopt);
    rig.at(6.3);
    ASSERT_TRUE(rig.shown());
    EXPECT_EQ(rig.shown()->name, "Anna");
    EXPECT_EQ(rig.shown()->phase.since(), since);
    EXPECT_FALSE(detailOpen(rig));
    EXPECT_TRUE(rig.controller.pendingMiss());

    // The first call ends while the second rings: the ringing card is left alone.
    CallRig other;
    startCall(other);
    other.at(5);
    other.controller.callBannerChanged(CallRig::alert(QStringLiteral("Ben")));
    other.controller.endCall();
    EXPECT_FALSE(other.controller.ongoing());
    EXPECT_EQ(other.shown()->name, "Ben");
    EXPECT_FALSE(other.manager.activity(call)->completion);
}

TEST(CallActivityController, DeclinedHere)
{
    CallRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.controller.declinedHere();
    EXPECT_EQ(rig.stateOf(call), "ended dismissed");
    EXPECT_TRUE(rig.traced("call: declined"));
    // Nothing rings for six seconds after.
    rig.tone = true;
    rig.controller.audioChanged();
    rig.at(5.9);
    EXPECT_FALSE(rig.controller.provisional());
}

TEST(CallActivityController, AnInCallBannerReadFromItsPictureSearchesOnceForEnd)
{
    CallRig rig;
    int searches = 0;
    std::function<void(std::optional<QPointF>)> answer;
    rig.controller.endSearch = [&](const AXElement&, std::function<void(std::optional<QPointF>)> done) {
        ++searches;
        answer = std::move(done);
    };
    startCall(rig);
    CallBanner picture = CallRig::inCall(false);
    picture.unreadable = true;
    picture.alert = AXElement(99);
    rig.controller.callBannerChanged(picture);
    rig.controller.callBannerChanged(picture);
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(rig.shown()->canEnd);
    answer(QPointF(300, 30));
    EXPECT_EQ(rig.controller.endPoint(), QPointF(300, 30));
    EXPECT_TRUE(rig.shown()->canEnd);
    EXPECT_TRUE(rig.traced("call: End in the in-call banner's picture: true"));

    // No video-call window is on screen, yet the End found in the picture stays for the whole
    // call: the polls do not take the button away.
    rig.controller.callWindowFound = [] { return false; };
    rig.mic = true;
    rig.at(rig.scheduler->now() + 3);
    EXPECT_TRUE(rig.controller.ongoing());
    EXPECT_TRUE(rig.shown()->canEnd);
    rig.controller.callBannerChanged(picture);
    rig.at(rig.scheduler->now() + 1);
    EXPECT_TRUE(rig.shown()->canEnd);
    // Once the banner is gone the position means nothing, and the window decides again.
    rig.controller.callBannerChanged(std::nullopt);
    rig.at(rig.scheduler->now() + 1);
    EXPECT_FALSE(rig.shown()->canEnd);
}

// The ringing phone before any alert.

TEST(CallActivityController, TheRingtoneOpensAProvisionalCall)
{
    CallRig rig;
    rig.tone = true;
    rig.controller.audioChanged();
    EXPECT_FALSE(rig.controller.provisional());
    rig.at(0.45);
    ASSERT_TRUE(rig.controller.provisional());
    EXPECT_EQ(rig.shown()->name, "Incoming call");
    EXPECT_TRUE(detailOpen(rig));
    EXPECT_TRUE(rig.traced("call: ringing early (sound: none)"));

    // The alert 3.2 s later turns the same entry into the caller's call.
    rig.at(3.65);
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    EXPECT_FALSE(rig.controller.provisional());
    EXPECT_EQ(rig.shown()->name, "Anna");
    EXPECT_TRUE(rig.traced("call: alert arrived 3.2 s after the ringtone"));
}

TEST(CallActivityController, AShortSoundOpensNothing)
{
    CallRig rig;
    rig.tone = true;
    rig.controller.audioChanged();
    rig.at(0.3);
    rig.tone = false;
    rig.controller.audioChanged();
    rig.at(10);
    EXPECT_FALSE(rig.manager.activity(call));
}

TEST(CallActivityController, AProvisionalCallWithoutAlertEnds)
{
    // The ringtone stops a second in: gone after two seconds of silence, then five quiet seconds.
    CallRig rig;
    rig.tone = true;
    rig.controller.audioChanged();
    rig.at(1.45);
    rig.tone = false;
    rig.controller.audioChanged();
    rig.at(3.4);
    EXPECT_TRUE(rig.controller.provisional());
    rig.at(4.5);
    EXPECT_FALSE(rig.controller.provisional());
    EXPECT_EQ(rig.stateOf(call), "ended dismissed");
    EXPECT_TRUE(rig.traced("call: ringtone without an alert"));
    EXPECT_EQ(rig.ringing.last(), false); // told after the provisional call ended
    rig.tone = true;
    rig.controller.audioChanged();
    rig.at(8);
    EXPECT_FALSE(rig.controller.provisional());

    // A ringtone that outlasts ten seconds is ignored until it stops.
    CallRig longer;
    longer.tone = true;
    longer.controller.audioChanged();
    longer.at(11.5);
    EXPECT_FALSE(longer.controller.provisional());
    EXPECT_TRUE(longer.traced("call: ringtone without an alert (sound still on: ignored until it stops)"));
    longer.controller.audioChanged();
    longer.at(20);
    EXPECT_FALSE(longer.controller.provisional());
    longer.tone = false;
    longer.controller.audioChanged();
    longer.tone = true;
    longer.controller.audioChanged();
    longer.at(20.5);
    EXPECT_TRUE(longer.controller.provisional());
}

TEST(CallActivityController, ASightingOpensAtOnceAndCountsAsTheRingtone)
{
    CallRig rig;
    rig.controller.callSpotted();
    ASSERT_TRUE(rig.controller.provisional());
    EXPECT_TRUE(rig.traced("call: alert spotted, opening before it can be read (sound: none)"));
    rig.at(1.9);
    rig.controller.callSpotted();
    rig.at(3.5);
    EXPECT_TRUE(rig.controller.provisional());
    rig.at(5);
    EXPECT_FALSE(rig.controller.provisional());

    // Not within six seconds of a call that ended.
    CallRig after;
    startCall(after);
    after.at(10);
    after.controller.endCall();
    after.at(15.9);
    after.controller.callSpotted();
    EXPECT_FALSE(after.controller.provisional());
    after.at(16.1);
    after.controller.callSpotted();
    EXPECT_TRUE(after.controller.provisional());
}

TEST(CallActivityController, NothingChecksWhileTheIslandCannotBeSeen)
{
    CallRig rig;
    rig.visibility.setLocked(true);
    rig.tone = true;
    rig.controller.audioChanged();
    rig.at(3);
    EXPECT_FALSE(rig.controller.provisional());
    EXPECT_TRUE(rig.ringing.isEmpty());
}

} // namespace

} // namespace vesk::test::call_activity_controller_test
