// Which unanswered calls count as missed, and the missed-call activity.
#include "CallsTestSupport.h"

#include "vesk/core/ActivityManager.h"

#include <gtest/gtest.h>

namespace vesk::test::missed_calls_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// A call from `name` rings for `seconds` and its alert goes away unanswered at that moment.
void ringUnanswered(CallRig& rig, const QString& name, double seconds)
{
    const double start = rig.scheduler->now();
    rig.controller.callBannerChanged(CallRig::alert(name, QStringLiteral("Mobile")));
    rig.at(start + seconds);
    rig.controller.callBannerChanged(std::nullopt);
    rig.at(start + seconds + 1.2);
}

TEST(MissedCalls, AnUnansweredAlertWaitsEightSecondsForItsVerdict)
{
    struct Row {
        double rang;
        bool missed;
    };
    for (const Row row : {Row{25, true}, Row{12, false}, Row{20, true}}) {
        SCOPED_TRACE(row.rang);
        CallRig rig;
        ringUnanswered(rig, QStringLiteral("Anna"), row.rang);
        EXPECT_EQ(rig.stateOf(QStringLiteral("call")), "ended dismissed");
        rig.at(row.rang + 1.2 + 7.9);
        EXPECT_TRUE(rig.missedCalls().isEmpty());
        rig.at(row.rang + 1.2 + 8.1);
        EXPECT_EQ(rig.missedCalls().size(), row.missed ? 1 : 0);
        EXPECT_EQ(rig.traced("call: missed"), row.missed);
        EXPECT_EQ(rig.traced("call: taken elsewhere"), !row.missed);
    }
}

TEST(MissedCalls, TheMissedCallActivity)
{
    CallRig rig;
    ringUnanswered(rig, QStringLiteral("Anna"), 25);
    rig.at(40);
    ASSERT_EQ(rig.missedCalls().size(), 1);
    const Activity a = rig.missedCalls().first();
    EXPECT_EQ(a.title, "Missed call");
    EXPECT_EQ(a.subtitle, QStringLiteral("Anna"));
    EXPECT_EQ(a.icon, "phone.arrow.down.left");
    EXPECT_EQ(a.kind, ActivityKind::call);
    EXPECT_EQ(a.category, ActivityCategory::notification);
    // No application can call back: Clear alone.
    ASSERT_EQ(a.actions.size(), 1);
    EXPECT_EQ(a.actions[0].id, "clear");
    EXPECT_EQ(a.actions[0].role, ActivityActionItem::Role::dismiss);
    const CallInfo info = std::get<CallInfo>(*a.payload);
    EXPECT_EQ(info.detail, QStringLiteral("Mobile"));
    EXPECT_EQ(info.phase, CallInfo::Phase::ended(0));
    rig.at(60);
    EXPECT_EQ(rig.manager.activity(a.id)->state, ActivityState::missed); // kept listed, unseen
}

TEST(MissedCalls, ANoticePairsWithTheCallWaitingForItsVerdict)
{
    // 12 s of ringing, then the notice 3 s later: missed at once with the alert's name and detail.
    CallRig rig;
    ringUnanswered(rig, QStringLiteral("Anna-Lena (Work)"), 12);
    rig.at(16.2);
    EXPECT_TRUE(rig.controller.missedCallNoticed(QStringLiteral("anna lena work")));
    ASSERT_EQ(rig.missedCalls().size(), 1);
    EXPECT_EQ(rig.missedCalls().first().subtitle, QStringLiteral("Anna-Lena (Work)"));
    EXPECT_EQ(std::get<CallInfo>(*rig.missedCalls().first().payload).detail, QStringLiteral("Mobile"));
    rig.at(30);
    EXPECT_EQ(rig.missedCalls().size(), 1);
    EXPECT_FALSE(rig.traced("call: taken elsewhere"));

    // A pending call without a name takes the notice's name and keeps its own detail.
    CallRig nameless;
    ringUnanswered(nameless, QString(), 5);
    nameless.controller.missedCallNoticed(QStringLiteral("Ben"));
    ASSERT_EQ(nameless.missedCalls().size(), 1);
    EXPECT_EQ(nameless.missedCalls().first().subtitle, QStringLiteral("Ben"));
    EXPECT_EQ(std::get<CallInfo>(*nameless.missedCalls().first().payload).detail, QStringLiteral("Mobile"));
}

TEST(MissedCalls, ANoticeForSomebodyElseStandsAlone)
{
    CallRig rig;
    ringUnanswered(rig, QStringLiteral("Anna"), 12);
    rig.controller.missedCallNoticed(QStringLiteral("Ben"));
    ASSERT_EQ(rig.missedCalls().size(), 1);
    EXPECT_EQ(rig.missedCalls().first().subtitle, QStringLiteral("Ben"));
    EXPECT_FALSE(std::get<CallInfo>(*rig.missedCalls().first().payload).detail);
    ASSERT_TRUE(rig.controller.pendingMiss()); // Anna's call still waits for its own verdict
    rig.at(30);
    EXPECT_TRUE(rig.traced("call: taken elsewhere"));
    EXPECT_EQ(rig.missedCalls().size(), 1);
}

TEST(MissedCalls, ANoticeForAnotherCallerWhileOneRingsIsRecordedAtOnce)
{
    // Ben's notice while Anna rings: Ben's missed call at once; Anna's call keeps its own verdict.
    CallRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna"), QStringLiteral("Mobile")));
    rig.at(5);
    EXPECT_TRUE(rig.controller.missedCallNoticed(QStringLiteral("Ben")));
    ASSERT_EQ(rig.missedCalls().size(), 1);
    EXPECT_EQ(rig.missedCalls().first().subtitle, QStringLiteral("Ben"));
    EXPECT_TRUE(rig.traced("call: missed"));
    EXPECT_EQ(rig.shown()->phase, CallInfo::Phase::ringing()); // Anna still rings
    rig.controller.callBannerChanged(std::nullopt);
    rig.at(6.2);
    ASSERT_TRUE(rig.controller.pendingMiss()); // not marked missed by Ben's notice
    EXPECT_EQ(rig.controller.pendingMiss()->name, QStringLiteral("Anna"));
    rig.at(20);
    EXPECT_TRUE(rig.traced("call: taken elsewhere"));
    EXPECT_EQ(rig.missedCalls().size(), 1);

    // Answered, Anna's call records nothing, and Ben's notice is not lost with it.
    CallRig answered;
    answered.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    answered.controller.missedCallNoticed(QStringLiteral("Ben"));
    answered.mic = true;
    answered.controller.callBannerChanged(std::nullopt);
    answered.at(1.3);
    EXPECT_TRUE(answered.controller.ongoing());
    ASSERT_EQ(answered.missedCalls().size(), 1);
    EXPECT_EQ(answered.missedCalls().first().subtitle, QStringLiteral("Ben"));
}

TEST(MissedCalls, ANoticeWhileAProvisionalCallRingsStandsAlone)
{
    // Nobody knows yet who the provisional call is: the notice is recorded at once, and the
    // provisional call ending without an alert takes nothing with it.
    CallRig rig;
    rig.tone = true;
    rig.controller.ringtoneChanged();
    rig.at(0.5);
    rig.controller.ringtoneChanged();
    ASSERT_TRUE(rig.controller.provisional());
    rig.controller.missedCallNoticed(QStringLiteral("Incoming call"));
    EXPECT_EQ(rig.missedCalls().size(), 1);
    rig.tone = false;
    rig.at(10);
    EXPECT_FALSE(rig.controller.provisional());
    EXPECT_EQ(rig.missedCalls().size(), 1);
}

TEST(MissedCalls, ANoticeWhileTheAlertRingsIsRecordedWhenItGoes)
{
    CallRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.at(5);
    rig.controller.missedCallNoticed(QStringLiteral("Anna"));
    EXPECT_TRUE(rig.missedCalls().isEmpty());
    rig.controller.callBannerChanged(std::nullopt);
    rig.at(6.2);
    EXPECT_EQ(rig.missedCalls().size(), 1);
    EXPECT_FALSE(rig.controller.pendingMiss());
}

TEST(MissedCalls, DeclinedHereAndRepeatedNotices)
{
    struct Row {
        const char* what;
        double gap;     // seconds between the decline (or first notice) and the notice
        bool declined;  // a decline from the island comes first
        int missed;
    };
    for (const Row row : {Row{"declined, notice within a minute", 30, true, 0},
                          Row{"declined, notice after a minute", 61, true, 1},
                          Row{"two notices 30 s apart", 30, false, 1},
                          Row{"two notices 2 min apart", 120, false, 2}}) {
        SCOPED_TRACE(row.what);
        CallRig rig;
        if (row.declined) {
            rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
            rig.controller.declinedHere();
        } else {
            rig.controller.missedCallNoticed(QStringLiteral("Anna"));
        }
        rig.at(row.gap);
        rig.controller.missedCallNoticed(QStringLiteral("ANNA"));
        EXPECT_EQ(rig.missedCalls().size(), row.missed);
    }
}

TEST(MissedCalls, TheCallBackButtonNamesTheApplicationThatPostedTheNotice)
{
    CallRig rig;
    QList<std::optional<QString>> asked;
    rig.controller.callBackApp = [&](const std::optional<QString>& postedBy) -> std::optional<QString> {
        asked << postedBy;
        if (postedBy == QStringLiteral("Linphone"))
            return QStringLiteral("Linphone");
        return std::nullopt;
    };
    rig.controller.missedCallNoticed(QStringLiteral("Ben"), QStringLiteral("Linphone"));
    rig.controller.missedCallNoticed(QStringLiteral("Cleo"), QStringLiteral("Unknown Phone"));
    ASSERT_EQ(rig.missedCalls().size(), 2);
    const Activity ben = rig.missedCalls()[0];
    ASSERT_EQ(ben.actions.size(), 2);
    EXPECT_EQ(ben.actions[0].id, "facetime");
    EXPECT_EQ(ben.actions[0].title, "Linphone");
    EXPECT_EQ(ben.actions[0].role, ActivityActionItem::Role::primary);
    EXPECT_EQ(rig.missedCalls()[1].actions.size(), 1); // nothing to call back with

    // A notice naming the ringing caller passes its application on to the verdict.
    CallRig ringing;
    ringing.controller.callBackApp = rig.controller.callBackApp;
    ringing.controller.callBannerChanged(CallRig::alert(QStringLiteral("Dana")));
    ringing.controller.missedCallNoticed(QStringLiteral("dana"), QStringLiteral("Linphone"));
    ringing.controller.callBannerChanged(std::nullopt);
    ringing.at(1.3);
    ASSERT_EQ(ringing.missedCalls().size(), 1);
    EXPECT_EQ(ringing.missedCalls()[0].actions[0].title, "Linphone");
    EXPECT_EQ(asked.last(), QStringLiteral("Linphone"));
}

TEST(MissedCalls, ANoticeWithNoCallSeen)
{
    CallRig rig;
    EXPECT_TRUE(rig.controller.missedCallNoticed(QStringLiteral("Ben Ode")));
    ASSERT_EQ(rig.missedCalls().size(), 1);
    EXPECT_EQ(rig.missedCalls().first().subtitle, QStringLiteral("Ben Ode"));
    EXPECT_FALSE(std::get<CallInfo>(*rig.missedCalls().first().payload).detail);
    EXPECT_TRUE(rig.traced("call: missed"));
}

} // namespace

} // namespace vesk::test::missed_calls_test
