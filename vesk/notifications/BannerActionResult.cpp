#include "vesk/notifications/BannerActionResult.h"

namespace vesk {

QString toString(BannerActionResult result)
{
    switch (result) {
    case BannerActionResult::banner: return QStringLiteral("banner");
    case BannerActionResult::list: return QStringLiteral("list");
    case BannerActionResult::notFound: return QStringLiteral("notFound");
    case BannerActionResult::noList: return QStringLiteral("noList");
    case BannerActionResult::refused: return QStringLiteral("refused");
    }
    return QStringLiteral("banner");
}

QString toString(BannerReplyResult result)
{
    switch (result) {
    case BannerReplyResult::sent: return QStringLiteral("sent");
    case BannerReplyResult::notFound: return QStringLiteral("notFound");
    case BannerReplyResult::noReply: return QStringLiteral("noReply");
    case BannerReplyResult::noField: return QStringLiteral("noField");
    case BannerReplyResult::unconfirmed: return QStringLiteral("unconfirmed");
    case BannerReplyResult::unreachable: return QStringLiteral("unreachable");
    }
    return QStringLiteral("sent");
}

} // namespace vesk
