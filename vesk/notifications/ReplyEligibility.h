#pragma once

#include "vesk/core/Activity.h"

namespace vesk {

// The web messenger's host, as browsers put it into their notification texts.
inline constexpr auto webMessengerHost = "web.whatsapp.com";

// A notification a browser posted for the web messenger.
bool isWebMessengerNotification(const NotificationInfo& info);
// The text without its " · " parts that name the web messenger's host.
QString dropMessengerHostParts(const QString& text);
// Whether a notification's card offers the inline reply field. Without the script routes (Messages,
// the web messenger) their notifications get no field on their account: it could never send.
bool canReplyInline(const Activity& activity, bool scriptRoutes);
// Remembers that an application's notifications have no inline reply ("reply.noInlineApps", kept
// sorted), unless it is one of the exceptions; nothing for none.
void noteNoInlineReply(const std::optional<QString>& bundleID);

} // namespace vesk
