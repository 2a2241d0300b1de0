/*
 * A non-empty WAYLAND_DISPLAY or an XDG_SESSION_TYPE of exactly "wayland" means Wayland; anything
 * else, even neither set, counts as X11.
 */
#include "vesk/platform/linux/LinuxDisplayServer.h"

namespace vesk {

LinuxDisplayServer::LinuxDisplayServer(const QProcessEnvironment& environment)
    : m_session(!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
                        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland")
                    ? Session::wayland
                    : Session::x11)
{
}

} // namespace vesk
