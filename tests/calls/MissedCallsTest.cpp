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
    ASSERT_EQ(a.actions.size(), 2);
    EXPECT_EQ(a.actions[0].id, "facetime");
    EXPECT_EQ(a.actions[1].role, ActivityActionItem::Role::dismiss);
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
