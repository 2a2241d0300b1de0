#pragma once

#include "vesk/core/Activity.h"
#include "vesk/notifications/BannerReply.h"
#include "vesk/notifications/MessagesReply.h"
#include "vesk/notifications/NotificationCenterList.h"
#include "vesk/notifications/PendingSteps.h"
#include "vesk/notifications/WebMessengerResult.h"
#include "vesk/platform/WindowList.h"

#include <memory>
#include <optional>

namespace vesk {

class ActivityManager;
class NotificationActivityController;
class ReplyStatus;
class Screens;
class Workspace;

// What the user chooses on a notification's card, carried out on the notification of the other
// application: "reply:<text>" (and "retry"), "link", "action:<name>" and "open". Replies go out
// on the first route that fits (Messages, the web messenger, the banner's own field, the
// notification found in Notification Center, its list) and their outcome lands in the reply
// status; a failed reply brings the card back. Works on the activity value it is given.
// Main thread only.
class NotificationActions final {
public:
    NotificationActions(ActivityManager& manager, NotificationActivityController& controller, Accessibility& ax,
                        const Screens& screens, Workspace& workspace, const WindowList& windows, ReplyStatus& status,
                        std::shared_ptr<Scheduler> scheduler);

    void perform(const QString& actionID, const Activity& activity);

    // The script reply routes; one not connected (no script runner) is passed over.
    MessagesReply::Sender sendMessagesReply;
    WebMessengerSender sendWebMessengerReply;
    // Off where notifications live only in our own server: there is no list behind a closed
    // banner, so a reply to it fails as one the notification could not take.
    bool listRoute = true;

    NotificationCenterList& list() { return m_list; }
    BannerReply& bannerReply() { return m_reply; }

    // The link schemes "link" opens.
    static bool isOpenableScheme(const QString& scheme);

    // Whether "open" can bring something forward: the notification's sender (its default action,
    // while its banner is live, or Notification Center's list), or an application to launch.
    bool canOpen(const Activity& activity) const;
    // Whether the sender still listens for its notification's own actions: its banner is still
    // shown by its server, or Notification Center's list keeps it.
    bool senderListens(const Activity& activity) const;

private:
    void reply(const QString& text, const Activity& activity, const NotificationInfo& info);
    void finishReply(const Activity& activity, const NotificationInfo& info, std::optional<QString> failure, bool noField);
    void replyThroughBanner(const QString& text, const AXElement& element, const Activity& activity, const NotificationInfo& info);
    void openLink(const Activity& activity, const NotificationInfo& info);
    void runAppAction(const QString& name, const Activity& activity, const NotificationInfo& info);
    void open(const Activity& activity, const NotificationInfo& info);
    void checkCameForward(int check, std::optional<RunningApplication> before, NotificationInfo info, BannerActionResult answer);
    void finishOpen(const NotificationInfo& info, BannerActionResult answer, bool cameForward);
    bool cameForward(const std::optional<RunningApplication>& before, const NotificationInfo& info) const;
    std::optional<AXElement> liveBannerElement(const QString& id) const;
    // The banner the notification came from while its server still shows it, however long ago.
    std::optional<AXElement> shownBanner(const QString& id) const;

    ActivityManager& m_manager;
    NotificationActivityController& m_controller;
    Accessibility& m_ax;
    Workspace& m_workspace;
    const WindowList& m_windows;
    ReplyStatus& m_status;
    NotificationCenterList m_list;
    BannerReply m_reply;
    PendingSteps m_steps;
};

} // namespace vesk
