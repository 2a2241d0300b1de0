/*
 * Checks the three questions behind recognizing the compositor's process: which socket path the
 * environment names, which inode listens on that path in the kernel's socket table, and whether a
 * given process holds that socket. The first two work on fixed input. The last binds a real socket
 * in a temporary folder, with this process playing the compositor and a sleeping child the
 * outsider.
 */
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"
#include "vesk/platform/linux/WaylandCompositor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vesk::test::wayland_compositor_test {

// The session's socket, as libwayland finds it.
TEST(WaylandCompositor, TheSocketIsTheDisplayNameInTheRuntimeFolder)
{
    // An unset display falls back to wayland-0. An absolute display path is used as it is and
    // needs no runtime folder, while a bare name without one gives an empty path.
    const struct {
        const char* display; // null: unset
        const char* runtime;
        QString expected;
    } cases[] = {
        {"wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
        {nullptr, "/run/user/1000", "/run/user/1000/wayland-0"},
        {"/tmp/compositor.sock", nullptr, "/tmp/compositor.sock"},
        {"wayland-1", nullptr, QString()},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env;
        if (c.display)
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.display));
        if (c.runtime)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromLatin1(c.runtime));
        EXPECT_EQ(WaylandCompositor::socketPathIn(env), c.expected) << (c.display ? c.display : "-");
    }
}

// Only a socket listening on the path counts: the clients' ends share its path, not its flags.
TEST(WaylandCompositor, FindsTheListeningSocketInTheKernelsTable)
{
    // The connected end with inode 5001 comes before the listener 4242, so taking the first row
    // with the right path would give the wrong inode. The .lock row rules out matching by prefix,
    // and the row with spaces shows that the path runs to the end of its line. A leading @ marks
    // an abstract name, which is not the file path of the same spelling.
    const QByteArray table =
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "0000000000000000: 00000003 00000000 00000000 0001 03 5001 /run/user/1000/wayland-0\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 4242 /run/user/1000/wayland-0\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 4343 /run/user/1000/wayland-0.lock\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 77 /tmp/a b/wayland 1\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 88 @/tmp/.X11-unix/X0\n"
        "0000000000000000: 00000003 00000000 00000000 0001 03 99\n";
    EXPECT_EQ(WaylandCompositor::listeningInode(table, "/run/user/1000/wayland-0"), 4242u);
    EXPECT_EQ(WaylandCompositor::listeningInode(table, "/tmp/a b/wayland 1"), 77u);
    EXPECT_EQ(WaylandCompositor::listeningInode(table, "/tmp/.X11-unix/X0"), std::nullopt);
    EXPECT_EQ(WaylandCompositor::listeningInode(table, "/run/user/1000/wayland-1"), std::nullopt);
    EXPECT_EQ(WaylandCompositor::listeningInode(table, QString()), std::nullopt);
}

// The process listening on the socket is the compositor; another process, or any process once the
// socket is gone, is not.
TEST(WaylandCompositor, TheProcessHoldingTheSocketIsTheCompositor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wayland-9"));
    // The same object is asked before, during and after the socket's life, so an answer kept from
    // an earlier call would fail here.
    const WaylandCompositor compositor(path);
    EXPECT_FALSE(compositor.holdsSocket(::getpid())) << "nothing listens yet";

    // Without SOCK_CLOEXEC the child started below could inherit the descriptor and would then
    // hold the socket too.
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short, so the path stays terminated.
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    EXPECT_TRUE(compositor.holdsSocket(::getpid()));
    QProcess other;
    other.start(findTool("sleep"), {"60"});
    ASSERT_TRUE(other.waitForStarted(patienceMs));
    EXPECT_FALSE(compositor.holdsSocket(pid_t(other.processId())));
    other.kill();
    other.waitForFinished(patienceMs);
    // This process does hold a listening socket at this point, but on another path.
    EXPECT_FALSE(WaylandCompositor(dir.filePath(QStringLiteral("wayland-8"))).holdsSocket(::getpid()));

    ::close(server);
    // Closing doesn't remove the socket's file, so the path still exists here: the listener
    // decides, not the file.
    EXPECT_FALSE(compositor.holdsSocket(::getpid()));
}

} // namespace vesk::test::wayland_compositor_test
