#pragma once

#include <QString>

namespace vesk {

// The kind of display server the user's session runs. vesk is an X11 client: in a Wayland
// compositor's session it reaches the desktop through the compositor's XWayland server, which
// shows it the X11 windows only (and an empty screen to record).
class DisplayServer {
public:
    enum class Session { x11, wayland };

    virtual ~DisplayServer() = default;
    virtual Session session() const = 0;
};

QString toString(DisplayServer::Session session); // the case name

} // namespace vesk
