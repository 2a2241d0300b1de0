/*
 * Checks that LinuxDisplayServer tells a Wayland session from an X11 one by the environment passed
 * to its constructor, running a table of variable settings through a new server for each row.
 */
#include "vesk/platform/linux/LinuxDisplayServer.h"

#include <gtest/gtest.h>

namespace vesk::test::linux_display_server_test {

// A Wayland session names its compositor's socket, or its type, in every program's environment.
TEST(LinuxDisplayServer, AWaylandSessionIsNamedByItsSocketOrItsType)
{
    using Session = DisplayServer::Session;
    // The socket outweighs the type: "wayland-1" with type "x11" is still Wayland. An empty socket
    // name counts as unset, so "" with "x11" is X11, and so is a session that names neither.
    const struct {
        const char* waylandDisplay; // null: unset
        const char* sessionType;
        Session expected;
    } cases[] = {
        {nullptr, nullptr, Session::x11},
        {nullptr, "x11", Session::x11},
        {nullptr, "tty", Session::x11},
        {"", "x11", Session::x11},
        {"wayland-0", nullptr, Session::wayland},
        {"wayland-1", "x11", Session::wayland},
        {nullptr, "wayland", Session::wayland},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env;
        // Set in every row, the Wayland ones included, so an X display being present must not
        // decide the result.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        if (c.waylandDisplay)
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.waylandDisplay));
        if (c.sessionType)
            env.insert(QStringLiteral("XDG_SESSION_TYPE"), QString::fromLatin1(c.sessionType));
        EXPECT_EQ(LinuxDisplayServer(env).session(), c.expected)
            << (c.waylandDisplay ? c.waylandDisplay : "-") << " " << (c.sessionType ? c.sessionType : "-");
    }
}

} // namespace vesk::test::linux_display_server_test
