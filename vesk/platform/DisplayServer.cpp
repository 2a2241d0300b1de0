#include "vesk/platform/DisplayServer.h"

namespace vesk {

QString toString(DisplayServer::Session session)
{
    switch (session) {
    case DisplayServer::Session::x11: return QStringLiteral("x11");
    case DisplayServer::Session::wayland: return QStringLiteral("wayland");
    }
    return {};
}

} // namespace vesk
