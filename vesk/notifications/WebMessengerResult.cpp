/*
 * Gives each outcome of a web messenger reply a text spelled like its enumerator.
 */
#include "vesk/notifications/WebMessengerResult.h"

namespace vesk {

QString toString(WebMessengerResult result)
{
    // Without a default label the compiler can warn when a new enumerator has no case here.
    switch (result) {
    case WebMessengerResult::sent: return QStringLiteral("sent");
    case WebMessengerResult::noTab: return QStringLiteral("noTab");
    case WebMessengerResult::noChat: return QStringLiteral("noChat");
    case WebMessengerResult::noBox: return QStringLiteral("noBox");
    case WebMessengerResult::noSendButton: return QStringLiteral("noSendButton");
    case WebMessengerResult::scriptOff: return QStringLiteral("scriptOff");
    case WebMessengerResult::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("sent");
}

} // namespace vesk
