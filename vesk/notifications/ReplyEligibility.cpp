/*
 * Decides from a notification's source and content whether it can be answered in place.
 * canReplyInline weighs phone origin, application id, reply flag and script routes in a fixed
 * order, and the first rule that fits decides. noteNoInlineReply feeds it by adding applications
 * to the stored list it consults.
 */
#include "vesk/notifications/ReplyEligibility.h"

#include "vesk/core/Defaults.h"
#include "vesk/music/VideoBrowser.h"
#include "vesk/notifications/NotificationTrace.h"

#include <algorithm>

namespace vesk {

namespace {

// canReplyInline turns these ids down by itself, so noteNoInlineReply never stores them.
const QStringList kNoInlineExceptions{QStringLiteral("com.microsoft.teams2"), QStringLiteral("com.microsoft.teams")};

} // namespace

bool isWebMessengerNotification(const NotificationInfo& info)
{
    if (!info.bundleID)
        return false;
    const auto& browsers = VideoBrowser::all();
    if (std::none_of(browsers.cbegin(), browsers.cend(), [&](const VideoBrowser& b) { return b.bundleID == *info.bundleID; }))
        return false;
    if (info.body.contains(QLatin1String(webMessengerHost)))
        return true;
    return info.title.contains(QLatin1String("WhatsApp"), Qt::CaseInsensitive);
}

// "web.whatsapp.com · Hello" becomes "Hello"; a text whose every part names the host becomes
// empty.
QString dropMessengerHostParts(const QString& text)
{
    const QString separator = QStringLiteral(" · ");
    QStringList kept;
    for (const QString& part : text.split(separator))
        if (!part.contains(QLatin1String(webMessengerHost)))
            kept << part;
    return kept.join(separator);
}

bool canReplyInline(const Activity& activity, bool scriptRoutes)
{
    const NotificationInfo* info = activity.payload ? std::get_if<NotificationInfo>(&*activity.payload) : nullptr;
    if (activity.kind != ActivityKind::notification || !info)
        return false;
    if (info->fromPhone)
        return false;
    if (!info->bundleID)
        return info->canReply;
    if (info->bundleID->startsWith(QLatin1String("banner:")))
        return false;
    // Holds whatever canReply and the stored list say; without the script routes, Messages falls
    // through to the next test.
    if (*info->bundleID == QLatin1String("com.apple.MobileSMS") && scriptRoutes)
        return true;
    if (info->canReply && !kNoInlineExceptions.contains(*info->bundleID)
        && !Defaults::standard().read(Pref::replyNoInlineApps).contains(*info->bundleID))
        return true;
    // Also reached by a browser that lacks canReply or is on the stored list: its messenger
    // notifications are answered through the page instead.
    return scriptRoutes && isWebMessengerNotification(*info);
}

void noteNoInlineReply(const std::optional<QString>& bundleID)
{
    if (!bundleID || kNoInlineExceptions.contains(*bundleID))
        return;
    Defaults& defaults = Defaults::standard();
    QStringList apps = defaults.read(Pref::replyNoInlineApps);
    if (!apps.contains(*bundleID)) {
        apps << *bundleID;
        apps.sort();
        defaults.write(Pref::replyNoInlineApps, apps);
    }
    Trace::replyNoField(*bundleID);
}

} // namespace vesk
