/*
 * Each entry through perform turns an action ID and an activity value into work on the
 * notification behind it. Replies and opens are asynchronous: callbacks carry copies of the
 * activity and its info, because the card is dismissed before the outcome is known. A reply ends
 * in finishReply, which either records success or presents the same card again with the failure.
 * An open is watched for up to 1.2 seconds and falls back to launching an application. Banner
 * elements come from the controller's maps and are probed before a reply or custom action uses
 * them.
 */
#include "vesk/notifications/NotificationActions.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/notifications/AppActions.h"
#include "vesk/notifications/LinkDetector.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationTrace.h"
#include "vesk/notifications/ReplyEligibility.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/platform/Workspace.h"

namespace vesk {

namespace {

const QString kMessagesID = QStringLiteral("com.apple.MobileSMS");
const QString kMirroringID = QStringLiteral("com.apple.ScreenContinuity");
const QString kNotThroughNotification = QStringLiteral("Couldn’t send it through the notification");

// The pointer looks into the activity's own payload, so it lives no longer than that activity and
// payload do. Null means the payload is absent or of another kind.
const NotificationInfo* actionPayloadOf(const Activity& a)
{
    return a.payload ? std::get_if<NotificationInfo>(&*a.payload) : nullptr;
}

// The "?" stands in only for trace output; routing decisions look at the optional name itself.
QString actionAppName(const NotificationInfo& info)
{
    return info.appName.value_or(QStringLiteral("?"));
}

// An application known only by its banner, or by its name alone.
bool phoneApplication(const NotificationInfo& info)
{
    return info.bundleID ? info.bundleID->startsWith(QLatin1String("banner:")) : info.appName.has_value();
}

// An empty result means success, which finishReply relies on to tell sent from failed. The return
// after the switch covers a value outside the enumerators.
std::optional<QString> messagesFailure(MessagesReply::Result result)
{
    switch (result) {
    case MessagesReply::Result::sent: return std::nullopt;
    case MessagesReply::Result::noChat: return QStringLiteral("Couldn’t find this chat in Messages");
    case MessagesReply::Result::ambiguous: return QStringLiteral("More than one chat has this name");
    case MessagesReply::Result::notAllowed:
        return QStringLiteral("vesk isn’t allowed to use Messages (System Settings › Privacy › Automation)");
    case MessagesReply::Result::failed: return QStringLiteral("Messages didn’t send it");
    }
    return QStringLiteral("Messages didn’t send it");
}

// Outcomes without a wording of their own, noField among them, share the general text; the caller
// passes noField on separately.
std::optional<QString> listFailure(BannerReplyResult result)
{
    switch (result) {
    case BannerReplyResult::sent: return std::nullopt;
    case BannerReplyResult::notFound: return QStringLiteral("This notification is no longer in Notification Center");
    case BannerReplyResult::unreachable: return QStringLiteral("Can’t reach Notification Center right now (full screen?)");
    default: return kNotThroughNotification;
    }
}

} // namespace

// The member order matters: m_reply takes a reference to m_list, and m_steps moves the scheduler
// away only after both others have been given it.
NotificationActions::NotificationActions(ActivityManager& manager, NotificationActivityController& controller, Accessibility& ax,
                                         const Screens& screens, Workspace& workspace, const WindowList& windows,
                                         ReplyStatus& status, std::shared_ptr<Scheduler> scheduler)
    : m_manager(manager)
    , m_controller(controller)
    , m_ax(ax)
    , m_workspace(workspace)
    , m_windows(windows)
    , m_status(status)
    , m_list(ax, screens, controller.reader().bannerWindow(), controller.reader().flags(), scheduler)
    , m_reply(ax, m_list, scheduler)
    , m_steps(std::move(scheduler))
{
}

// The scheme is lowered first, so "HTTPS" passes as "https" does. Whatever is not one of these
// three, such as "file", is refused, which limits what text in a notification body can launch.
bool NotificationActions::isOpenableScheme(const QString& scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https") || lower == QLatin1String("mailto");
}

void NotificationActions::perform(const QString& actionID, const Activity& activity)
{
    // Retry runs before the payload check because it only re-enters this method as "reply:" plus
    // the text stored by the last reply, and the check happens on that second pass. With no stored
    // text nothing happens.
    if (actionID == QLatin1String("retry")) {
        if (const auto it = m_status.texts.constFind(activity.id); it != m_status.texts.cend())
            return perform(QStringLiteral("reply:") + *it, activity);
        return;
    }
    const NotificationInfo* info = actionPayloadOf(activity);
    if (!info)
        return;
    // The prefix is cut by its length: 6 characters for "reply:" and 7 for "action:" below.
    // "reply:on my way" therefore sends "on my way", and further colons stay in the text.
    if (actionID.startsWith(QLatin1String("reply:")))
        reply(actionID.mid(6), activity, *info);
    else if (actionID == QLatin1String("link"))
        openLink(activity, *info);
    else if (actionID.startsWith(QLatin1String("action:")))
        runAppAction(actionID.mid(7), activity, *info);
    else if (actionID == QLatin1String("open"))
        open(activity, *info);
}

bool NotificationActions::canOpen(const Activity& activity) const
{
    const NotificationInfo* info = actionPayloadOf(activity);
    if (!info)
        return false;
    if (listRoute)
        return true;
    // Without the list, a banner still on show counts only if its press is described as opening
    // the sender; having a press action at all is not enough.
    if (const auto element = shownBanner(activity.id)) {
        const auto press = m_ax.actionDescription(*element, QStringLiteral("AXPress"));
        if (press.ok() && *press.value == QLatin1String(bannerOpensSenderDescription))
            return true;
    }
    if (info->bundleID && m_workspace.hasApplication(*info->bundleID))
        return true;
    // A phone's application cannot be launched here, so the mirroring application stands in for
    // it, as finishOpen does.
    return phoneApplication(*info) && m_workspace.hasApplication(kMirroringID);
}

bool NotificationActions::senderListens(const Activity& activity) const
{
    return listRoute || shownBanner(activity.id).has_value();
}

// Reading the role is a probe: it fails once the element is gone. The lookup goes through
// bannerElementOf, which still knows the element after the controller's 60-second memory has run
// out.
std::optional<AXElement> NotificationActions::shownBanner(const QString& id) const
{
    const auto element = m_controller.bannerElementOf(id);
    if (!element || !m_ax.copyAttribute(*element, QStringLiteral("AXRole")).ok())
        return std::nullopt;
    return element;
}

// Unlike shownBanner, this consults only the elements remembered for 60 seconds, so replies and
// actions on older notifications go on to the list search.
std::optional<AXElement> NotificationActions::liveBannerElement(const QString& id) const
{
    const auto it = m_controller.bannerElements().constFind(id);
    if (it == m_controller.bannerElements().cend() || !m_ax.copyAttribute(*it, QStringLiteral("AXRole")).ok())
        return std::nullopt;
    return *it;
}

void NotificationActions::reply(const QString& text, const Activity& activity, const NotificationInfo& info)
{
    // The text is stored before any route is tried, so that "retry" finds it whichever one fails.
    // The old state is cleared so that an earlier failure does not show while this reply is under
    // way.
    m_status.texts.insert(activity.id, text);
    m_status.clearState(activity.id);
    // The card closes at once, without waiting for the outcome. One already dismissed or expired
    // is not ended a second time.
    if (const auto live = m_manager.activity(activity.id);
        live && live->state != ActivityState::dismissed && live->state != ActivityState::expired)
        m_manager.end(activity.id, ActivityState::dismissed);

    // A route that is not connected (no script runner here) is skipped, not failed.
    if (info.bundleID == kMessagesID && sendMessagesReply) {
        // Both script routes return here, so a failure in them is reported and not tried again
        // through the banner. They pass false for noField since they say nothing about the
        // banner's reply field.
        return sendMessagesReply(text, info.title, [this, activity, info](MessagesReply::Result result) {
            Trace::messagesReply(result);
            finishReply(activity, info, messagesFailure(result), false);
        });
    }
    if (isWebMessengerNotification(info) && info.bundleID && sendWebMessengerReply) {
        return sendWebMessengerReply(text, info.title, *info.bundleID, [this, activity, info](WebMessengerResult result) {
            Trace::messengerReply(result);
            finishReply(activity, info,
                        result == WebMessengerResult::sent ? std::nullopt : std::optional(QStringLiteral("Couldn’t send this in WhatsApp Web")),
                        false);
        });
    }
    if (const auto element = liveBannerElement(activity.id))
        return replyThroughBanner(text, *element, activity, info);
    if (!listRoute) {
        Trace::listReply(actionAppName(info), BannerReplyResult::unreachable);
        return finishReply(activity, info, kNotThroughNotification, false);
    }
    // The search comes first because an element it finds can be answered like a banner; only when
    // it yields nothing does the reply go through the list itself.
    m_list.findNotification(info.title, info.body, [this, text, activity, info](std::optional<AXElement> element) {
        if (element)
            return replyThroughBanner(text, *element, activity, info);
        m_reply.replyThroughList(info.title, info.body, text, [this, activity, info](BannerReplyResult result) {
            Trace::listReply(actionAppName(info), result);
            finishReply(activity, info, listFailure(result), result == BannerReplyResult::noField);
        });
    });
}

void NotificationActions::replyThroughBanner(const QString& text, const AXElement& element, const Activity& activity,
                                             const NotificationInfo& info)
{
    m_reply.replyInBanner(text, element, [this, activity, info](BannerReplyResult result) {
        Trace::bannerReply(actionAppName(info), result);
        finishReply(activity, info, result == BannerReplyResult::sent ? std::nullopt : std::optional(kNotThroughNotification),
                    result == BannerReplyResult::noField);
    });
}

void NotificationActions::finishReply(const Activity& activity, const NotificationInfo& info, std::optional<QString> failure,
                                      bool noField)
{
    // A missing reply field is noted by bundle ID before the outcome is handled, so that later
    // notifications of this application can take it into account.
    if (noField)
        noteNoInlineReply(info.bundleID);
    if (!failure) {
        m_status.setState(activity.id, ReplyStatus::Sent{});
        return;
    }
    m_status.setState(activity.id, ReplyStatus::Failed{*failure});
    // The card is rebuilt from the value captured when the reply began, since the manager's own
    // was dismissed meanwhile. The state is set to visible because the captured one may be
    // anything.
    Activity again = activity;
    again.state = ActivityState::visible;
    m_manager.present(again, NotificationActivityController::notificationLifecycle());
}

void NotificationActions::openLink(const Activity& activity, const NotificationInfo& info)
{
    const auto url = firstLink(info.body);
    // A body without a link, or with another scheme, leaves the card open, as nothing was done.
    if (!url || !isOpenableScheme(url->scheme()))
        return;
    Trace::notificationLinkOpened();
    m_workspace.openURL(*url);
    m_manager.end(activity.id, ActivityState::dismissed);
}

void NotificationActions::runAppAction(const QString& name, const Activity& activity, const NotificationInfo& info)
{
    m_manager.end(activity.id, ActivityState::dismissed);
    const QString app = actionAppName(info);
    if (const auto element = liveBannerElement(activity.id)) {
        const auto result = performCustomAction(m_ax, *element, name) ? BannerActionResult::banner : BannerActionResult::refused;
        return Trace::notificationAppAction(app, result);
    }
    m_list.findNotification(info.title, info.body, [this, name, info, app](std::optional<AXElement> element) {
        if (element) {
            const auto result = performCustomAction(m_ax, *element, name) ? BannerActionResult::banner : BannerActionResult::refused;
            return Trace::notificationAppAction(app, result);
        }
        m_list.performActionThroughList(info.title, info.body, name, [app](BannerActionResult result) {
            // Outcomes other than list, notFound and noList are folded into refused, so the trace
            // tells only whether the list performed the action, lacked the notification, was
            // absent or declined.
            if (result != BannerActionResult::list && result != BannerActionResult::notFound && result != BannerActionResult::noList)
                result = BannerActionResult::refused;
            Trace::notificationAppAction(app, result);
        });
    });
}

void NotificationActions::open(const Activity& activity, const NotificationInfo& info)
{
    std::optional<AXElement> element;
    if (const auto it = m_controller.bannerElements().constFind(activity.id); it != m_controller.bannerElements().cend())
        element = *it;
    m_manager.end(activity.id, ActivityState::dismissed);
    // The frontmost application is noted before the notification is pressed; taken later, it could
    // already be the one that came forward and the comparison would miss the change.
    const std::optional<RunningApplication> before = m_windows.frontmostApplication();
    m_list.openNotification(info.title, info.body, element, [this, before, info](BannerActionResult answer) {
        if (!succeeded(answer))
            return finishOpen(info, answer, false);
        checkCameForward(1, before, info, answer);
    });
}

// Checks run 0.1 seconds apart and are numbered from 1. The twelfth, after about 1.2 seconds, is
// the last: if nothing has come forward by then, the open counts as unanswered and finishOpen
// launches the application.
void NotificationActions::checkCameForward(int check, std::optional<RunningApplication> before, NotificationInfo info,
                                           BannerActionResult answer)
{
    m_steps.after(0.1, [this, check, before, info, answer] {
        if (cameForward(before, info))
            return finishOpen(info, answer, true);
        if (check < 12)
            return checkCameForward(check + 1, before, info, answer);
        finishOpen(info, answer, false);
    });
}

bool NotificationActions::cameForward(const std::optional<RunningApplication>& before, const NotificationInfo& info) const
{
    const std::optional<RunningApplication> front = m_windows.frontmostApplication();
    // No frontmost application counts as a change only if there was one before.
    if (!front)
        return before.has_value();
    const std::optional<QString> frontID = m_workspace.applicationIDForProcess(front->pid);
    const bool infoIsFront = info.bundleID.has_value() && info.bundleID == frontID;
    // An unchanged front proves nothing, except when it is the sender itself: with Mail in front
    // before and after, opening a Mail notification succeeded, but opening a Calendar one did not.
    if (before && front->isSameApplication(*before))
        return infoIsFront;
    // A process is this application exactly when it is our own; another one came forward unless
    // it was started as this application too.
    if (front->pid == m_windows.ownProcessId())
        return infoIsFront;
    const std::optional<QString> ownID = m_workspace.applicationIDForProcess(m_windows.ownProcessId());
    return !frontID || frontID != ownID;
}

void NotificationActions::finishOpen(const NotificationInfo& info, BannerActionResult answer, bool cameForward)
{
    Trace::notificationOpen(actionAppName(info), answer, cameForward);
    // Both are needed: a press that was accepted but brought nothing forward still falls through
    // to launching the application.
    if (succeeded(answer) && cameForward)
        return;
    if (info.bundleID && m_workspace.hasApplication(*info.bundleID)) {
        m_workspace.openApplication(*info.bundleID);
        return;
    }
    if (phoneApplication(info) && m_workspace.hasApplication(kMirroringID))
        m_workspace.openApplication(kMirroringID);
}

} // namespace vesk
