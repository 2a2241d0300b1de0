// The application binary on a Wayland session, as GNOME and KDE start one: a compositor (Weston,
// nested in the test's Xvfb through its X11 backend) with its XWayland, the session's variables
// (WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland, DISPLAY naming the XWayland server, no
// QT_QPA_PLATFORM) and Qt's wayland plugin installed. vesk runs through XWayland all the same.
#include "app/AppTestSupport.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/platform/ScreenCapture.h"
#include "vesk/platform/sim/SimDisplayServer.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

// X11 last: its macros clash with Qt names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vesk::test::wayland_session_app_test {

namespace {

// Weston with its X11 backend in the window of `outerDisplay`, serving the socket `socket` in
// `runtimeDir` (which must be private to the user); `xwayland` is the display name its XWayland
// listens on once the log says so (XWayland itself starts with the first X client).
struct Weston {
    QProcess process;
    QByteArray log;
    QString xwayland;

    Weston(const QString& program, const QString& outerDisplay, const QString& runtimeDir, const QString& socket)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), outerDisplay);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The CPU renderer: Xvfb has no GPU, and its GL path repaints late.
        process.start(program, {"--backend=x11-backend.so", "--use-pixman", "--xwayland", "--no-config", "--idle-time=0",
                                "--width=1280", "--height=800", "--socket=" + socket});
        if (!process.waitForStarted(patienceMs))
            return;
        // "xserver listening on display :<n>", once its XWayland's socket is there.
        static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        const QDeadlineTimer deadline(patienceMs);
        while (!deadline.hasExpired()) {
            log += process.readAll();
            if (const auto match = listening.match(QString::fromUtf8(log)); match.hasMatch()) {
                xwayland = match.captured(1);
                return;
            }
            if (process.state() == QProcess::NotRunning)
                return;
            process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
        }
    }
    ~Weston()
    {
        process.terminate();
        if (!process.waitForFinished(patienceMs))
            process.kill();
        process.waitForFinished(patienceMs);
    }
};

// The app on the Wayland session; it ends before the compositor does.
struct WaylandRun : AppRun {
    std::unique_ptr<Weston> weston;

    // The compositor manages the session's windows; the outer X server only holds its window.
    WaylandRun() { windowManaged = false; }

    ~WaylandRun()
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(patienceMs))
                app.kill();
            app.waitForFinished(patienceMs);
        }
        weston.reset();
    }
};

struct WindowFrame {
    QRect frame; // root coordinates
    bool viewable = false;
    bool overrideRedirect = false;
};

// The top-level window named `name` on `display`, as the X server holds it; none when not there.
std::optional<WindowFrame> windowNamed(Display* display, const char* name)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<WindowFrame> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title && qstrcmp(title, name) == 0) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes))
                found = WindowFrame{QRect(attributes.x, attributes.y, attributes.width, attributes.height),
                                    attributes.map_state == IsViewable, bool(attributes.override_redirect)};
        }
        if (title)
            XFree(title);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

// On a Wayland session the screen can't be recorded through XWayland: the backend chosen for it
// refuses every start with the reason, and nothing runs.
TEST(WaylandSession, ScreenRecordingIsRefusedWithItsReason)
{
    SimDisplayServer server;
    EXPECT_EQ(PlatformBackends::screenCaptureFor(server)->unavailable(), std::nullopt);

    server.kind = DisplayServer::Session::wayland;
    const std::unique_ptr<ScreenCapture> capture = PlatformBackends::screenCaptureFor(server);
    const QString reason = QStringLiteral("On a Wayland session the screen records as black through XWayland");
    EXPECT_EQ(capture->unavailable(), reason);
    QSignalSpy failed(capture.get(), &ScreenCapture::failed);
    QSignalSpy capturing(capture.get(), &ScreenCapture::capturing);
    capture->start(QStringLiteral("/nonexistent/movie.mov"));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().first().toString(), reason);
    EXPECT_EQ(capturing.count(), 0);
}

TEST(WaylandSessionApp, RunsThroughXWaylandAndSaysWhatItCannotDo)
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    VESK_REQUIRE_TOOL(weston, "weston");
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("Xwayland")), "Xwayland (xwayland)");
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("notify-send")), "notify-send (libnotify-bin)");
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xclip")), "xclip");
    // Qt would pick its wayland plugin on this session if vesk let it.
    const QString waylandPlugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
    VESK_REQUIRE_TOOL(QFileInfo::exists(waylandPlugin) ? waylandPlugin : QString(), "Qt's wayland plugin (qt6-wayland)");

    WaylandRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    const QString runtime = a.path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = QStringLiteral("vesk-test-wayland");
    a.weston = std::make_unique<Weston>(weston, a.x.display, runtime, socket);
    ASSERT_FALSE(a.weston->xwayland.isEmpty()) << a.weston->log.constData();

    a.environmentChanges.insert(QStringLiteral("DISPLAY"), a.weston->xwayland);
    a.environmentChanges.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    a.environmentChanges.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    a.start();

    EXPECT_FALSE(a.linesWith(QStringLiteral("display: xcb on a Wayland session")).isEmpty()) << a.trace.constData();
    EXPECT_FALSE(a.linesWith(QStringLiteral("capability screenRecording: unavailable (On a Wayland session the screen "
                                            "records as black through XWayland)"))
                     .isEmpty())
        << a.trace.constData();
    EXPECT_TRUE(a.linesWith(QStringLiteral("display platform")).isEmpty()) << "nothing was forced, nothing to warn of";

    // The island is an X11 window of XWayland's screen, at its top centre, no larger than the
    // island itself: the compositor gives clicks to whole windows, so none is left transparent.
    Display* x = XOpenDisplay(a.weston->xwayland.toLocal8Bit().constData());
    ASSERT_TRUE(x);
    const int screenWidth = DisplayWidth(x, DefaultScreen(x));
    std::optional<WindowFrame> island;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        island = windowNamed(x, "vesk island");
        return island && island->viewable;
    }, patienceMs));
    XCloseDisplay(x);
    ASSERT_TRUE(island);
    EXPECT_TRUE(island->overrideRedirect);
    // Twice the distance of its centre from the screen's: whole pixels either side.
    EXPECT_LE(std::abs(2 * island->frame.x() + island->frame.width() - screenWidth), 2)
        << island->frame.x() << " + " << island->frame.width();
    EXPECT_GE(island->frame.top(), 0);
    EXPECT_LT(island->frame.top(), 32);
    EXPECT_LT(island->frame.width(), 400);
    EXPECT_LT(island->frame.height(), 100);

    // A notification becomes an activity.
    QProcess notify;
    notify.setProcessEnvironment(a.environment());
    notify.start(QStandardPaths::findExecutable(QStringLiteral("notify-send")),
                 {"--app-name=Mail", "Hello from Wayland", "A notification sent on a Wayland session"});
    ASSERT_TRUE(notify.waitForFinished(patienceMs));
    EXPECT_EQ(notify.exitCode(), 0) << notify.readAllStandardError().constData();
    EXPECT_TRUE(a.waitFor(QStringLiteral("activities → notification-"))) << a.trace.constData();

    // A copy in an X11 program is kept.
    QProcess xclip;
    xclip.setProcessEnvironment(a.environment());
    xclip.start(QStandardPaths::findExecutable(QStringLiteral("xclip")), {"-selection", "clipboard"});
    ASSERT_TRUE(xclip.waitForStarted(patienceMs));
    xclip.write("copied on a Wayland session");
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(patienceMs));
    EXPECT_TRUE(a.waitFor(QStringLiteral("clipboard: 1 items"))) << a.trace.constData();
}

} // namespace vesk::test::wayland_session_app_test
