#include "vesk/notifications/MessagesReply.h"

namespace vesk::MessagesReply {

QString toString(Result result)
{
    switch (result) {
    case Result::sent: return QStringLiteral("sent");
    case Result::noChat: return QStringLiteral("noChat");
    case Result::ambiguous: return QStringLiteral("ambiguous");
    case Result::notAllowed: return QStringLiteral("notAllowed");
    case Result::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("sent");
}

} // namespace vesk::MessagesReply
