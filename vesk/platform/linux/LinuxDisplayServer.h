#pragma once

#include "vesk/platform/DisplayServer.h"

#include <QProcessEnvironment>

namespace vesk {

// The session kind as the login manager and the compositor announce it to every program they
// start: a Wayland session names its compositor's socket in WAYLAND_DISPLAY, or says "wayland" in
// XDG_SESSION_TYPE. Read once, from `environment`.
class LinuxDisplayServer final : public DisplayServer {
public:
    explicit LinuxDisplayServer(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    Session session() const override { return m_session; }

private:
    Session m_session;
};

} // namespace vesk
