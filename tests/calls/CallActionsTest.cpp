// What the user chooses on a call activity: the presses on the alert, the clicks at points read
// from its picture, the message sent on declining, and ending the call.
#include "CallsTestSupport.h"

#include "vesk/core/ActivityManager.h"

#include <gtest/gtest.h>

namespace vesk::test::call_actions_test {

using namespace vesk;
using namespace vesk::test;

namespace {

const QString call = QStringLiteral("call");

// The controller's actions driving recorded presses and clicks that answer as told.
struct ActionsRig : CallRig {
    struct Press {
        std::uint64_t element;
        QString action;
    };
    QList<Press> presses;
    std::int32_t pressResult = AXError::success;
    QList<QPointF> clicks;
    bool clickLands = true;
    QList<QPair<QString, QString>> messages; // text, recipient
    MessagesReply::Result messageResult = MessagesReply::Result::sent;
    QStringList opened;
    int videoEnds = 0;
    std::optional<QString> videoWay;
    int windowLooks = 0;
    int windowGoneAfter = -1; // looks that still find the call window; -1: never goes

    ActionsRig()
    {
        controller.performAXAction = [this](const AXElement& e, const QString& action) {
            presses.append({e.id(), action});
            return pressResult;
        };
        controller.clickInBannerWindow = [this](const AXElement&, QPointF offset, std::function<void(bool)> done) {
            clicks.append(offset);
            done(clickLands);
        };
        controller.sendMessage = [this](const QString& text, const QString& to, std::function<void(MessagesReply::Result)> done) {
            messages.append({text, to});
            done(text.trimmed().isEmpty() ? MessagesReply::Result::failed : messageResult);
        };
        controller.openApplication = [this](const QString& id) { opened << id; };
        controller.endVideoCall = [this](std::function<void(std::optional<QString>)> done) {
            ++videoEnds;
            done(videoWay);
        };
        controller.callWindowFound = [this] { return windowGoneAfter < 0 || windowLooks++ < windowGoneAfter; };
    }

    void act(const QString& actionID) { manager.perform(actionID, call); }

    // An alert read from its picture: the caller and two points, no elements to press.
    static CallBanner pictured(const QString& name)
    {
        CallBanner b = alert(name, std::nullopt, false);
        b.unreadable = true;
        b.alert = AXElement(900);
        b.acceptPoint = QPointF(320, 40);
        b.declinePoint = QPointF(260, 40);
        return b;
    }
};

TEST(CallActions, AcceptPressesTheAnswerActionAndCountsCannotCompleteAsDone)
{
    struct Case {
        std::int32_t result;
        bool answered;
    };
    for (const Case c : {Case{AXError::success, true}, Case{AXError::cannotComplete, true}, Case{AXError::failure, false}}) {
        ActionsRig rig;
        CallBanner b = CallRig::alert(QStringLiteral("Anna Lopez"));
        b.answerAction = QStringLiteral("AXConfirm");
        rig.controller.callBannerChanged(b);
        rig.pressResult = c.result;
        rig.act(QStringLiteral("accept"));
        ASSERT_EQ(rig.presses.size(), 1);
        EXPECT_EQ(rig.presses[0].element, b.answer->id());
        EXPECT_EQ(rig.presses[0].action, "AXConfirm");
        EXPECT_EQ(rig.controller.inCallWatchRunning(), c.answered) << c.result;
        EXPECT_EQ(rig.traced("call: active (mic: none)"), c.answered) << c.result;
        EXPECT_TRUE(rig.traced("call action: accept"));
    }
}

TEST(CallActions, AcceptByClickThatFindsTheAlertGoneLeavesTheCallToTheGoneCheck)
{
    ActionsRig clicked;
    clicked.controller.callBannerChanged(ActionsRig::pictured(QStringLiteral("Anna")));
    clicked.act(QStringLiteral("accept"));
    EXPECT_EQ(clicked.clicks, QList<QPointF>{QPointF(320, 40)});
    EXPECT_TRUE(clicked.traced("call: accepted by a click on the alert (clicked)"));
    EXPECT_TRUE(clicked.controller.inCallWatchRunning());

    // The alert went before the click: nothing was answered, so no call is in progress and the
    // alert going away is judged as for any unanswered call.
    ActionsRig gone;
    gone.clickLands = false;
    gone.controller.callBannerChanged(ActionsRig::pictured(QStringLiteral("Anna")));
    gone.act(QStringLiteral("accept"));
    EXPECT_TRUE(gone.traced("call: accepted by a click on the alert (alert gone)"));
    EXPECT_FALSE(gone.controller.inCallWatchRunning());
    EXPECT_FALSE(gone.traced("call: active (mic: none)"));
    gone.controller.callBannerChanged(std::nullopt);
    gone.at(2);
    EXPECT_FALSE(gone.manager.activity(call));
    EXPECT_TRUE(gone.controller.pendingMiss());
    EXPECT_FALSE(gone.traced("call: ended"));
}

TEST(CallActions, DeclinePressesOnceAndNeverFallsBackToAClick)
{
    ActionsRig rig;
    CallBanner b = CallRig::alert(QStringLiteral("Anna"));
    b.declinePoint = QPointF(10, 10);
    b.alert = AXElement(900);
    rig.controller.callBannerChanged(b);
    rig.pressResult = AXError::failure;
    rig.act(QStringLiteral("decline"));
    EXPECT_EQ(rig.presses.size(), 1);
    EXPECT_TRUE(rig.clicks.isEmpty());
    EXPECT_TRUE(rig.manager.activity(call));

    rig.pressResult = AXError::success;
    rig.act(QStringLiteral("decline"));
    EXPECT_FALSE(rig.manager.activity(call));
    EXPECT_TRUE(rig.traced("call: declined"));

    // Read from the picture, the decline is a click, and counts even when the alert is gone.
    ActionsRig pictured;
    pictured.clickLands = false;
    pictured.controller.callBannerChanged(ActionsRig::pictured(QStringLiteral("Ben")));
    pictured.act(QStringLiteral("decline"));
    EXPECT_EQ(pictured.clicks, QList<QPointF>{QPointF(260, 40)});
    EXPECT_TRUE(pictured.traced("call: declined by a click on the alert (alert gone)"));
    EXPECT_TRUE(pictured.traced("call: declined"));
}

TEST(CallActions, AMessageDeclinesSendsAndKeepsItsTextOutOfTheLog)
{
    ActionsRig rig;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna Lopez")));
    rig.act(QStringLiteral("message:On my way."));
    EXPECT_TRUE(rig.traced("call: declined"));
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_EQ(rig.messages[0], qMakePair(QStringLiteral("On my way."), QStringLiteral("Anna Lopez")));
    EXPECT_TRUE(rig.traced("call action: message:"));
    EXPECT_TRUE(rig.traced("call message: sent"));
    for (const QString& line : rig.traces())
        EXPECT_FALSE(line.contains(QLatin1String("On my way"))) << line.toStdString();
    EXPECT_TRUE(rig.opened.isEmpty());

    // Without a call shown, the text goes to the activity's title; an empty one fails and Messages
    // opens for the user to write it there.
    ActionsRig none;
    CallInfo ben;
    ben.name = QStringLiteral("Ben Ode");
    Activity a = none.controller.callActivity(ben);
    none.manager.upsert(a);
    none.act(QStringLiteral("message:"));
    ASSERT_EQ(none.messages.size(), 1);
    EXPECT_EQ(none.messages[0].second, "Ben Ode");
    EXPECT_TRUE(none.traced("call message: failed"));
    EXPECT_EQ(none.opened, QStringList{QStringLiteral("com.apple.MobileSMS")});

    // With no route to send it, a chosen message does not decline the call: the text would be
    // lost with it. The call keeps ringing for the user to answer or decline.
    ActionsRig routeless;
    routeless.controller.sendMessage = nullptr;
    routeless.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna Lopez")));
    routeless.act(QStringLiteral("message:On my way."));
    EXPECT_TRUE(routeless.presses.isEmpty());
    EXPECT_FALSE(routeless.traced("call: declined"));
    EXPECT_TRUE(routeless.traced("call message: failed"));
    EXPECT_EQ(routeless.shown()->phase, CallInfo::Phase::ringing());
}

TEST(CallActions, AnOptionIsChosenOnTheMenuOnlyByItsExactLabel)
{
    ActionsRig rig;
    CallBanner b = CallRig::alert(QStringLiteral("Anna"));
    b.menu = AXElement(55);
    b.options = {{QStringLiteral("Remind Me in 1 hour"), QStringLiteral("Name:Remind Me in 1 hour")}};
    rig.controller.callBannerChanged(b);
    rig.act(QStringLiteral("option:Remind me in 1 hour"));
    EXPECT_TRUE(rig.presses.isEmpty());
    rig.act(QStringLiteral("option:Remind Me in 1 hour"));
    ASSERT_EQ(rig.presses.size(), 1);
    EXPECT_EQ(rig.presses[0].element, 55u);
    EXPECT_EQ(rig.presses[0].action, "Name:Remind Me in 1 hour");
    EXPECT_TRUE(rig.traced("call action: option"));
    EXPECT_FALSE(rig.traced("call action: option:Remind Me in 1 hour"));
}

TEST(CallActions, EndPressesTheBannersEndElseTheVideoCallAppUntilItsWindowGoes)
{
    ActionsRig rig;
    rig.mic = true;
    rig.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    rig.act(QStringLiteral("accept"));
    rig.controller.callBannerChanged(CallRig::inCall());
    rig.act(QStringLiteral("end"));
    EXPECT_TRUE(rig.traced("call: ended here"));
    EXPECT_TRUE(rig.traced("call: ended"));
    EXPECT_EQ(rig.manager.activity(call)->completion->title, "Call Ended");

    // A failed End press goes to the video-call app, whose window closes after three looks.
    ActionsRig video;
    video.mic = true;
    video.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    video.act(QStringLiteral("accept"));
    video.controller.callBannerChanged(CallRig::inCall());
    video.pressResult = AXError::failure;
    video.videoWay = QStringLiteral("controls");
    video.windowGoneAfter = 3;
    video.windowLooks = 0;
    video.act(QStringLiteral("end"));
    EXPECT_EQ(video.videoEnds, 1);
    EXPECT_TRUE(video.clicks.isEmpty());
    EXPECT_FALSE(video.traced("call: ended"));
    video.at(video.scheduler->now() + 0.5);
    EXPECT_TRUE(video.traced("call: video call ended here (controls)"));
    EXPECT_TRUE(video.traced("call: ended"));

    // A window that stays: 20 looks 150 ms apart, then the failure; the call goes on.
    ActionsRig stays;
    stays.mic = true;
    stays.controller.callBannerChanged(CallRig::alert(QStringLiteral("Anna")));
    stays.act(QStringLiteral("accept"));
    stays.controller.callBannerChanged(CallRig::inCall(false));
    stays.videoWay = QStringLiteral("quit");
    stays.act(QStringLiteral("end"));
    stays.at(stays.scheduler->now() + 2.9);
    EXPECT_FALSE(stays.traced("call: video call end (quit) didn't take \u2014 still on"));
    stays.at(stays.scheduler->now() + 0.2);
    EXPECT_TRUE(stays.traced("call: video call end (quit) didn't take \u2014 still on"));
    EXPECT_TRUE(stays.controller.ongoing());

    // Nothing answers the end: only the action line.
    ActionsRig silent;
    silent.controller.perform(QStringLiteral("end"), silent.controller.callActivity(CallInfo()));
    EXPECT_EQ(silent.traces(), QStringList{QStringLiteral("call action: end")});
}

TEST(CallActions, FaceTimeAndClearEndTheActivitiesTheyNameButNotTheLiveCallsFields)
{
    ActionsRig rig;
    QStringList calledBack;
    rig.controller.callBackApp = [](const std::optional<QString>& postedBy) { return postedBy; };
    rig.controller.callBack = [&](const QString& app) { calledBack << app; };
    rig.controller.missedCallNoticed(QStringLiteral("Ben Ode"), QStringLiteral("Linphone"));
    ASSERT_EQ(rig.missedCalls().size(), 1);
    rig.manager.perform(QStringLiteral("facetime"), rig.missedCalls()[0].id);
    EXPECT_TRUE(rig.missedCalls().isEmpty());
    EXPECT_EQ(calledBack, QStringList{QStringLiteral("Linphone")});
    // A missed call that offers no call-back button is left alone by the action.
    rig.controller.missedCallNoticed(QStringLiteral("Cleo"));
    ASSERT_EQ(rig.missedCalls().size(), 1);
    rig.manager.perform(QStringLiteral("facetime"), rig.missedCalls()[0].id);
    EXPECT_EQ(rig.missedCalls().size(), 1);
    EXPECT_EQ(calledBack.size(), 1);
    EXPECT_TRUE(rig.opened.isEmpty());

    const CallBanner b = CallRig::alert(QStringLiteral("Anna"));
    rig.controller.callBannerChanged(b);
    rig.act(QStringLiteral("showCall"));
    EXPECT_TRUE(rig.manager.activity(call));
    rig.controller.perform(QStringLiteral("clear"), *rig.manager.activity(call));
    EXPECT_FALSE(rig.manager.activity(call));
    // Readings of the same alert only refresh a listed call: it stays cleared.
    rig.controller.callBannerChanged(b);
    EXPECT_FALSE(rig.manager.activity(call));
    rig.controller.perform(QStringLiteral("wave"), rig.controller.callActivity(CallInfo()));
    EXPECT_TRUE(rig.traced("call action: wave"));
}

} // namespace
} // namespace vesk::test::call_actions_test
