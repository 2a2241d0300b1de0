#include "vesk/notifications/NotificationUI.h"

#include "vesk/notifications/Celebration.h"
#include "vesk/notifications/LinkDetector.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationSender.h"
#include "vesk/notifications/ReplyEligibility.h"
#include "vesk/notifications/ReplyStatus.h"

#include <QBuffer>

namespace vesk {

NotificationUI::NotificationUI(ReplyStatus& statusStore, ReplySuggestions& suggestionStore, AttachmentStore& attachmentStore)
    : status(statusStore)
    , suggestions(suggestionStore)
    , attachments(attachmentStore)
{
}

const NotificationInfo* NotificationUI::infoOf(const Activity& activity)
{
    return activity.payload ? std::get_if<NotificationInfo>(&*activity.payload) : nullptr;
}

std::optional<QString> NotificationUI::iconKey(const NotificationInfo& info)
{
    if (info.ownIcon)
        return info.ownIcon;
    if (info.bundleID)
        return info.bundleID;
    if (info.appName)
        return QStringLiteral("banner:") + *info.appName;
    return std::nullopt;
}

std::optional<QString> NotificationUI::pillIconKey(const NotificationInfo& info) const
{
    if (info.ownIcon && !(appIcon && appIcon(*info.ownIcon)))
        return std::nullopt;
    return iconKey(info);
}

QString NotificationUI::messageText(const NotificationInfo& info)
{
    return isWebMessengerNotification(info) ? dropMessengerHostParts(info.body) : info.body;
}

std::optional<QUrl> NotificationUI::bodyLink(const NotificationInfo& info)
{
    const auto link = firstLink(info.body);
    if (!link || !NotificationActions::isOpenableScheme(link->scheme()))
        return std::nullopt;
    return link;
}

PillContent NotificationUI::pillContent(const Activity& activity) const
{
    const NotificationInfo* info = infoOf(activity);
    PillContent c;
    c.id = activity.id;
    const std::optional<QString> leadKey = info ? pillIconKey(*info) : std::nullopt;
    c.lead = PillContent::Lead::appIcon(leadKey);
    // A picture that is the notification's icon leads, once at hand; it is not shown a second time
    // beside it.
    c.showsAttachment = !(leadKey && leadKey == info->ownIcon && NotificationSender::iconIsPicture(*leadKey));
    const auto state = status.states.value().constFind(activity.id);
    if (state != status.states.value().cend()) {
        if (const auto* failed = std::get_if<ReplyStatus::Failed>(&*state)) {
            c.title = QStringLiteral("Not sent to ") + (info ? info->title : activity.title);
            c.subtitle = failed->text;
            c.ambient = color(Tint::red);
            c.trailing = PillTrailingButton{QStringLiteral("arrow.clockwise"), QStringLiteral("Try again")};
            c.trailingActionID = QStringLiteral("retry");
            return c;
        }
    }
    c.title = info ? info->title : activity.title;
    c.subtitle = info ? std::optional(messageText(*info)) : activity.subtitle;
    if (c.subtitle)
        c.celebrate = Celebration::detect(*c.subtitle);
    return c;
}

bool NotificationUI::hasActions(const NotificationInfo& info)
{
    return !info.appActions.isEmpty() || bodyLink(info).has_value();
}

QStringList NotificationUI::offeredActions(const Activity& activity) const
{
    const NotificationInfo* info = infoOf(activity);
    if (!info || (senderListens && !info->appActions.isEmpty() && !senderListens(activity)))
        return {};
    return info->appActions;
}

bool NotificationUI::showsChips(const Activity& activity) const
{
    const NotificationInfo* info = infoOf(activity);
    if (!info)
        return false;
    NotificationInfo offered = *info;
    offered.appActions = offeredActions(activity);
    return hasActions(offered);
}

bool NotificationUI::canReplyInline(const Activity& activity) const { return vesk::canReplyInline(activity, scriptRoutes); }

std::optional<QColor> NotificationUI::ambientTint(const Activity& activity)
{
    const NotificationInfo* info = infoOf(activity);
    if (!info)
        return std::nullopt;
    if (const auto kind = Celebration::detect(messageText(*info)))
        return Celebration::tint(*kind);
    return iconTint(iconKey(*info));
}

std::optional<QColor> NotificationUI::iconTint(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    if (const auto it = m_iconTints.constFind(*key); it != m_iconTints.cend())
        return *it;
    const std::optional<QImage> icon = appIcon ? appIcon(*key) : std::nullopt;
    if (!icon || icon->isNull())
        return std::nullopt;
    std::optional<QColor> tint;
    QByteArray png;
    QBuffer buffer(&png);
    if (averageColor && buffer.open(QIODevice::WriteOnly) && icon->save(&buffer, "PNG"))
        tint = averageColor(png);
    m_iconTints.insert(*key, tint);
    return tint;
}

QSizeF NotificationUI::detailSize(const Activity& activity, int level) const
{
    if (level == 1)
        return {560, 420};
    return {368, (canReplyInline(activity) ? 238.0 : 200.0) + (showsChips(activity) ? 38.0 : 0.0)};
}

} // namespace vesk
