// What the user chooses on a call activity, carried out on the call alert, the in-call banner or
// the video-call app.
#include "vesk/calls/CallActivityController.h"

#include "vesk/calls/CallTrace.h"
#include "vesk/core/ActivityManager.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

namespace {

const QString liveCallID = QStringLiteral("call");
const QString messagesID = QString::fromLatin1(MessagesReply::messagesID);

// A press that the other side could not confirm but did take still counts as done.
bool pressDone(std::int32_t result) { return result == AXError::success || result == AXError::cannotComplete; }

} // namespace

bool CallActivityController::press(const AXElement& element, const QString& action)
{
    return performAXAction && pressDone(performAXAction(element, action));
}

void CallActivityController::perform(const QString& actionID, const Activity& activity)
{
    Trace::callAction(actionID);
    if (actionID == QLatin1String("accept"))
        accept();
    else if (actionID == QLatin1String("decline"))
        decline();
    else if (actionID.startsWith(QLatin1String("message:")))
        declineWithMessage(actionID.mid(8), activity);
    else if (actionID.startsWith(QLatin1String("option:")))
        chooseOption(actionID.mid(7));
    else if (actionID == QLatin1String("end"))
        end();
    else if (actionID == QLatin1String("showCall")) {
        if (openApplication)
            openApplication(QStringLiteral("com.apple.FaceTime"));
        if (activity.id != liveCallID)
            m_manager.end(activity.id, ActivityState::dismissed);
    } else if (actionID == QLatin1String("facetime")) {
        // The button is titled with the application that calls back; a missed call without one
        // offers no button, and an action without one changes nothing.
        const auto button = std::find_if(activity.actions.cbegin(), activity.actions.cend(),
                                         [](const ActivityActionItem& a) { return a.id == QLatin1String("facetime"); });
        if (button == activity.actions.cend() || !button->title || !callBack)
            return;
        callBack(*button->title);
        if (activity.id != liveCallID)
            m_manager.end(activity.id, ActivityState::dismissed);
    } else if (actionID == QLatin1String("clear") || actionID == QLatin1String("dismiss"))
        m_manager.end(activity.id, ActivityState::dismissed);
}

void CallActivityController::accept()
{
    if (m_banner && m_banner->answer) {
        m_answeredHere = press(*m_banner->answer, m_banner->answerAction);
        if (m_answeredHere && rings())
            startInCallWatch();
        return;
    }
    if (!m_banner || !m_banner->acceptPoint || !m_banner->alert || !clickInBannerWindow)
        return;
    QPointer<CallActivityController> self(this);
    clickInBannerWindow(*m_banner->alert, *m_banner->acceptPoint, [self](bool clicked) {
        if (!self)
            return;
        Trace::callAcceptedByClick(clicked);
        // Nothing was clicked: the call was not taken here, and the alert-gone check decides
        // what became of it.
        if (!clicked)
            return;
        self->m_answeredHere = true;
        if (self->rings())
            self->startInCallWatch();
    });
}

void CallActivityController::decline()
{
    if (m_banner && m_banner->decline) {
        if (press(*m_banner->decline, QStringLiteral("AXPress")))
            declinedHere();
        return;
    }
    if (!m_banner || !m_banner->declinePoint || !m_banner->alert || !clickInBannerWindow)
        return;
    QPointer<CallActivityController> self(this);
    clickInBannerWindow(*m_banner->alert, *m_banner->declinePoint, [self](bool clicked) {
        if (!self)
            return;
        Trace::callDeclinedByClick(clicked);
        self->declinedHere();
    });
}

void CallActivityController::declineWithMessage(const QString& text, const Activity& activity)
{
    const QString recipient = m_info ? m_info->name : activity.title;
    // Without a route the text would vanish with the declined call: the call is left ringing, so
    // the user can still answer or decline it.
    if (!sendMessage) {
        Trace::callMessage(MessagesReply::Result::failed);
        return;
    }
    if (m_banner && m_banner->decline && press(*m_banner->decline, QStringLiteral("AXPress")))
        declinedHere();
    const auto sent = [self = QPointer<CallActivityController>(this)](MessagesReply::Result result) {
        if (!self)
            return;
        Trace::callMessage(result);
        if (result != MessagesReply::Result::sent && self->openApplication)
            self->openApplication(messagesID);
    };
    sendMessage(text, recipient, sent);
}

void CallActivityController::chooseOption(const QString& label)
{
    if (!m_banner || !m_banner->menu)
        return;
    for (const CallBanner::Option& option : m_banner->options)
        if (option.label == label) {
            if (press(*m_banner->menu, option.action))
                m_handledHere = true;
            return;
        }
}

void CallActivityController::end()
{
    if (m_banner && m_banner->end && press(*m_banner->end, QStringLiteral("AXPress"))) {
        Trace::callEndedHere();
        endCall();
        return;
    }
    QPointer<CallActivityController> self(this);
    if ((!m_banner || !m_banner->end) && m_endPoint && m_banner && m_banner->alert && clickInBannerWindow) {
        clickInBannerWindow(*m_banner->alert, *m_endPoint, [self](bool clicked) {
            if (!self)
                return;
            Trace::callEndedByBannerClick(clicked);
            if (clicked)
                self->endCall();
        });
        return;
    }
    if (!endVideoCall)
        return;
    endVideoCall([self](std::optional<QString> way) {
        if (self && way)
            self->waitForVideoCallWindow(*way, 20);
    });
}

// Looks for the call window up to 20 times, 150 ms apart while it is still there, then once more
// to decide.
void CallActivityController::waitForVideoCallWindow(const QString& way, int looksLeft)
{
    const auto windowThere = [this] { return callWindowFound && callWindowFound(); };
    if (looksLeft > 0 && windowThere()) {
        m_videoWindowWait = m_scheduler->schedule(0.15, [this, way, looksLeft] { waitForVideoCallWindow(way, looksLeft - 1); });
        return;
    }
    if (windowThere()) {
        Trace::videoCallEndFailed(way);
        return;
    }
    Trace::videoCallEnded(way);
    endCall();
}

} // namespace vesk
