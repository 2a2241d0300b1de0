#pragma once

#include "vesk/core/Activity.h"
#include "vesk/island/drawing/PillContent.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QUrl>

#include <functional>
#include <optional>

namespace vesk {

class AttachmentStore;
class ReplyStatus;
class ReplySuggestions;

// The decisions the notification views make about one notification activity (its pill, whether the
// card offers action chips or the inline reply field, the island's ambient colour), answered afresh
// from the activity and the shared stores at every call; and the stores the views read. One instance,
// owned by the composition root; main thread only.
class NotificationUI final {
public:
    // The stores outlive this object.
    NotificationUI(ReplyStatus& status, ReplySuggestions& suggestions, AttachmentStore& attachments);

    ReplyStatus& status;
    ReplySuggestions& suggestions;
    AttachmentStore& attachments;
    // The icon of an icon key (an application id or "banner:<app name>"); none when unknown.
    std::function<std::optional<QImage>(const QString& key)> appIcon;
    // The tint of a picture's encoded bytes (none for a picture without one).
    std::function<std::optional<QColor>(const QByteArray& png)> averageColor;
    // Messages and the web messenger can send (a script runner exists).
    bool scriptRoutes = false;
    // Whether "open" can bring something forward for a notification; unset: always.
    std::function<bool(const Activity&)> canOpen;
    // Whether its sender still listens for its own actions; unset: always.
    std::function<bool(const Activity&)> senderListens;

    PillContent pillContent(const Activity& activity) const;
    static bool hasActions(const NotificationInfo& info);
    // The sender's own actions the card offers: none once the sender no longer listens for them.
    QStringList offeredActions(const Activity& activity) const;
    // The card's row of chips: offered actions or a body link.
    bool showsChips(const Activity& activity) const;
    bool canReplyInline(const Activity& activity) const;
    // The card offers "Open <app>" only where something can come forward.
    bool offersOpen(const Activity& activity) const { return !canOpen || canOpen(activity); }
    std::optional<QColor> ambientTint(const Activity& activity);
    // Through a cache that keeps every key whose icon was found (a colour or none).
    std::optional<QColor> iconTint(const std::optional<QString>& key);

    // The icon the notification brought itself, else its application's: the application id, else
    // "banner:" and the application's name; else none. Its application's icon never stands in for
    // one it brought (until that is at hand, the bell shows).
    static std::optional<QString> iconKey(const NotificationInfo& info);
    // The same for a pill, which is drawn anew only when its content changes: none while the icon
    // the notification brought is not at hand yet, its key once it is.
    std::optional<QString> pillIconKey(const NotificationInfo& info) const;
    // The body, without the web messenger's host for its notifications.
    static QString messageText(const NotificationInfo& info);
    // The first link of the body when it is an http, https or mailto link.
    static std::optional<QUrl> bodyLink(const NotificationInfo& info);
    static const NotificationInfo* infoOf(const Activity& activity);

    // The island's sizes of a notification's card: 368 × 200, 238 with the reply field, 38 more with
    // action chips; 560 × 420 at level 1.
    QSizeF detailSize(const Activity& activity, int level) const;

private:
    QHash<QString, std::optional<QColor>> m_iconTints;
};

} // namespace vesk
