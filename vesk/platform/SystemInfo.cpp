#include "vesk/platform/SystemInfo.h"

namespace vesk {

QString toString(ContactsAuthorization value)
{
    switch (value) {
    case ContactsAuthorization::notDetermined: return QStringLiteral("notDetermined");
    case ContactsAuthorization::restricted: return QStringLiteral("restricted");
    case ContactsAuthorization::denied: return QStringLiteral("denied");
    case ContactsAuthorization::authorized: return QStringLiteral("authorized");
    case ContactsAuthorization::limited: return QStringLiteral("limited");
    }
    return {};
}

} // namespace vesk
