#pragma once

#include "vesk/notifications/BannerActionResult.h"
#include "vesk/notifications/CallBanner.h"
#include "vesk/notifications/MessagesReply.h"
#include "vesk/notifications/WebMessengerResult.h"

#include <QImage>
#include <QRectF>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Named trace events of notification capture: the banner reader, the banner window, the
// notification controller and the history folder.
namespace vesk::Trace {

void bannerObserverChanged(const QString& notification, qint32 result);
// `hits` after it was increased; only the first three are written.
void bannerObserverFired(int hits);
void bannerLookTiming(qint64 milliseconds);
void bannerWindowHidden(const QString& reason, const QString& detail, double x);
void callAlertParked();
void callAlertSpottedByWatch();
void callAlertControls(const QString& text);
void callBannerState(const std::optional<CallBanner>& banner);
// Calls `closeSongBanner` exactly once (it closes the banner) and writes the text it answers.
void musicAppBannerClosed(const std::function<QString()>& closeSongBanner);
// "notification banners: <count> new"
void newNotificationBanners(qsizetype count);
// "notification banners: <count> changed": banners already taken whose texts their sender replaced
void changedNotificationBanners(qsizetype count);
// "call alert description: <n> parts [...], generic|a caller[ (digits)]"
void callAlertDescription(const QStringList& parts, bool generic);

// --- The archive ---
// "notifications: the archive would pass <bytes> bytes; <count> records left out"
void archiveRecordsLeftOut(qint64 maxBytes, qsizetype count);

// --- Acting on notifications: the list, replies, links ---
void listOpened(bool opened);
// "list: can't open (window <windowText>, clock true|false)"
void listCantOpen(const QString& windowText, bool clockFound);
void ncReplyUsingNotification();
void ncReplyField(qsizetype characters);
void ncReplySendAction();
void ncReplySendButton();
void ncReplyConfirm();
// "nc reply: actions [\"reply\", ...]" from the labels that do not begin with "ax".
void ncReplyActions(const QStringList& labels);
void messagesReply(MessagesReply::Result result);
void messengerReply(WebMessengerResult result);
void notificationLinkOpened();
// "banner reply (<app>): <result>"
void bannerReply(const QString& app, BannerReplyResult result);
// "list reply (<app>): <result>", or for unreachable "banner reply (<app>): banner gone, no list".
void listReply(const QString& app, BannerReplyResult result);
void notificationAppAction(const QString& app, BannerActionResult result);
void notificationOpen(const QString& app, BannerActionResult result, bool cameForward);
void replyNoField(const QString& bundleID);
// "reply field (<app>): has the keyboard"
void replyFieldFocused(const QString& app);
void replySuggestionsDeclined();

// --- Banner icons and pictures ---
void bannerIconFound(const QImage& icon);
void bannerIconNotFound(const QImage& captured);
void bannerIconText(double width, const QRectF& frame);
void attachmentCaptured(const QImage& crop, bool blank);
void attachmentWindowNotFound();
void attachmentNoPermission();
void attachmentCaptureFailed(int code);
// "banner images: [\"dx,dy w×h\", ...] in W×H"
void bannerImages(const QList<QRectF>& images, const QRectF& banner);

} // namespace vesk::Trace
