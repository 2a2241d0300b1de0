#pragma once

#include <QString>

namespace vesk {

// How opening a notification or running one of its own actions went. Compared by position.
enum class BannerActionResult { banner, list, notFound, noList, refused };

QString toString(BannerActionResult result);
// Acted on the banner or on the notification in the list.
inline bool succeeded(BannerActionResult result) { return result == BannerActionResult::banner || result == BannerActionResult::list; }

// How a reply typed into a notification's own field went. Only `sent` is a success.
enum class BannerReplyResult { sent, notFound, noReply, noField, unconfirmed, unreachable };

QString toString(BannerReplyResult result);

} // namespace vesk
