#include "vesk/notifications/NotificationTrace.h"

#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"

namespace vesk::Trace {

namespace {
QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
}

void bannerObserverChanged(const QString& notification, qint32 result)
{
    write(QStringLiteral("banner observer: ") + notification + QStringLiteral(" → ") + QString::number(result));
}

void bannerObserverFired(int hits)
{
    if (hits >= 1 && hits <= 3)
        write(QStringLiteral("banner observer fired (") + QString::number(hits) + QStringLiteral(")"));
}

void bannerLookTiming(qint64 milliseconds)
{
    write(QStringLiteral("banner look took ") + QString::number(milliseconds) + QStringLiteral(" ms (off the main thread)"));
}

void bannerWindowHidden(const QString& reason, const QString& detail, double x)
{
    write(QStringLiteral("banner window was on screen (x ") + wholeNumberText(x) + QStringLiteral(") → hidden on ")
          + reason + QStringLiteral(", ") + detail);
}

void callAlertParked()
{
    write(QStringLiteral("call: alert kept out of sight at the edge, to be read"));
}

void callAlertSpottedByWatch()
{
    write(QStringLiteral("call alert spotted by the watch"));
}

void callAlertControls(const QString& text)
{
    write(QStringLiteral("call alert controls: ") + traceSafe(text, 600));
}

void callBannerState(const std::optional<CallBanner>& banner)
{
    if (!banner) {
        write(QStringLiteral("call banner: gone"));
        return;
    }
    write(QStringLiteral("call banner: ringing (answer ") + flag(banner->answer.has_value()) + QStringLiteral(", decline ")
          + flag(banner->decline.has_value()) + QStringLiteral(", ") + QString::number(banner->options.size())
          + QStringLiteral(" options)"));
}

void musicAppBannerClosed(const std::function<QString()>& closeSongBanner)
{
    log(closeSongBanner);
}

void newNotificationBanners(qsizetype count)
{
    log([count] { return QStringLiteral("notification banners: ") + QString::number(count) + QStringLiteral(" new"); });
}

void changedNotificationBanners(qsizetype count)
{
    log([count] { return QStringLiteral("notification banners: ") + QString::number(count) + QStringLiteral(" changed"); });
}

void callAlertDescription(const QStringList& parts, bool generic)
{
    log([&] {
        QStringList lengths;
        for (const QString& p : parts)
            lengths << QStringLiteral("\"") + QString::number(p.size()) + QStringLiteral("ch\"");
        QString line = QStringLiteral("call alert description: ") + QString::number(parts.size()) + QStringLiteral(" parts [")
            + lengths.join(QStringLiteral(", ")) + QStringLiteral("], ")
            + (generic ? QStringLiteral("generic") : QStringLiteral("a caller"));
        const QString first = parts.value(0);
        if (std::any_of(first.cbegin(), first.cend(), [](QChar c) { return c.isDigit(); }))
            line += QStringLiteral(" (digits)");
        return line;
    });
}

namespace {
QString appText(const QString& app) { return traceSafe(app, 80); }
QString sizeText(const QImage& image) { return QString::number(image.width()) + QStringLiteral("×") + QString::number(image.height()); }
} // namespace

void listOpened(bool opened)
{
    write(QStringLiteral("list: ") + (opened ? QStringLiteral("open") : QStringLiteral("didn't open")));
}

void listCantOpen(const QString& windowText, bool clockFound)
{
    write(QStringLiteral("list: can't open (window ") + windowText + QStringLiteral(", clock ") + flag(clockFound) + QStringLiteral(")"));
}

void ncReplyUsingNotification() { write(QStringLiteral("nc reply: using the notification")); }
void ncReplyField(qsizetype characters) { write(QStringLiteral("nc reply: field ") + QString::number(characters) + QStringLiteral("ch")); }
void ncReplySendAction() { write(QStringLiteral("nc reply: Send action")); }
void ncReplySendButton() { write(QStringLiteral("nc reply: Send button")); }
void ncReplyConfirm() { write(QStringLiteral("nc reply: confirm")); }

void ncReplyActions(const QStringList& labels)
{
    log([&] {
        QStringList quoted;
        for (const QString& label : labels)
            if (!label.startsWith(QLatin1String("ax")))
                quoted << QStringLiteral("\"") + traceSafe(label, 80) + QStringLiteral("\"");
        return QStringLiteral("nc reply: actions [") + quoted.join(QStringLiteral(", ")) + QStringLiteral("]");
    });
}

void messagesReply(MessagesReply::Result result) { write(QStringLiteral("messages reply: ") + MessagesReply::toString(result)); }
void messengerReply(WebMessengerResult result) { write(QStringLiteral("whatsapp reply: ") + toString(result)); }
void notificationLinkOpened() { write(QStringLiteral("notification link opened")); }

void bannerReply(const QString& app, BannerReplyResult result)
{
    log([&] { return QStringLiteral("banner reply (") + appText(app) + QStringLiteral("): ") + toString(result); });
}

void listReply(const QString& app, BannerReplyResult result)
{
    log([&] {
        if (result == BannerReplyResult::unreachable)
            return QStringLiteral("banner reply (") + appText(app) + QStringLiteral("): banner gone, no list");
        return QStringLiteral("list reply (") + appText(app) + QStringLiteral("): ") + toString(result);
    });
}

void notificationAppAction(const QString& app, BannerActionResult result)
{
    log([&] { return QStringLiteral("notification app action (") + appText(app) + QStringLiteral("): ") + toString(result); });
}

void notificationOpen(const QString& app, BannerActionResult result, bool cameForward)
{
    log([&] {
        QString line = QStringLiteral("notification open (") + appText(app) + QStringLiteral("): ") + toString(result);
        if (succeeded(result) && !cameForward)
            line += QStringLiteral(", nothing came forward");
        return line;
    });
}

void replyNoField(const QString& bundleID)
{
    write(QStringLiteral("reply: ") + traceSafe(bundleID, 120) + QStringLiteral(" has no reply field, showing Open instead"));
}

void replyFieldFocused(const QString& app)
{
    log([&] { return QStringLiteral("reply field (") + appText(app) + QStringLiteral("): has the keyboard"); });
}

void replySuggestionsDeclined() { write(QStringLiteral("reply suggestions: model declined")); }

void bannerIconFound(const QImage& icon) { write(QStringLiteral("banner icon: ") + sizeText(icon) + QStringLiteral(" px")); }
void bannerIconNotFound(const QImage& captured) { write(QStringLiteral("banner icon: not found in ") + sizeText(captured)); }

void bannerIconText(double width, const QRectF& frame)
{
    write(QStringLiteral("banner icon: text at ") + wholeNumberText(width) + QStringLiteral(" in ") + wholeNumberText(frame.width())
          + QStringLiteral("×") + wholeNumberText(frame.height()));
}

void attachmentCaptured(const QImage& crop, bool blank)
{
    write(QStringLiteral("attachment: captured ") + sizeText(crop) + (blank ? QStringLiteral(" (blank)") : QString()));
}

void attachmentWindowNotFound() { write(QStringLiteral("attachment: banner window not found")); }
void attachmentNoPermission() { write(QStringLiteral("attachment: no Screen Recording permission")); }
void attachmentCaptureFailed(int code) { write(QStringLiteral("attachment: capture failed (") + QString::number(code) + QStringLiteral(")")); }

void bannerImages(const QList<QRectF>& images, const QRectF& banner)
{
    log([&] {
        QStringList entries;
        for (const QRectF& r : images)
            entries << QStringLiteral("\"") + wholeNumberText(r.x() - banner.x()) + QStringLiteral(",") + wholeNumberText(r.y() - banner.y())
                    + QStringLiteral(" ") + wholeNumberText(r.width()) + QStringLiteral("×") + wholeNumberText(r.height()) + QStringLiteral("\"");
        return QStringLiteral("banner images: [") + entries.join(QStringLiteral(", ")) + QStringLiteral("] in ")
            + wholeNumberText(banner.width()) + QStringLiteral("×") + wholeNumberText(banner.height());
    });
}

void archiveRecordsLeftOut(qint64 maxBytes, qsizetype count)
{
    write(QStringLiteral("notifications: the archive would pass %1 bytes; %2 records left out").arg(maxBytes).arg(count));
}

} // namespace vesk::Trace
