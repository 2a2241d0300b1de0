// The application binary on a Wayland session, as GNOME and KDE start one: a compositor (Weston,
// nested in the test's Xvfb through its X11 backend) with its XWayland, the session's variables
// (WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland, DISPLAY naming the XWayland server, no
// QT_QPA_PLATFORM) and Qt's wayland plugin installed. vesk runs through XWayland all the same.
#include "app/AppTestSupport.h"
#include "vesk/app/MenuBarPanelHost.h"
#include "vesk/app/MenuBarPanelLayout.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/core/Defaults.h"
#include "vesk/home/views/Home.h"
#include "vesk/settings/SettingsSidebar.h"
#include "vesk/platform/ScreenCapture.h"
#include "vesk/platform/sim/SimDisplayServer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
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

// The session for `a`: Weston with its XWayland on the test's X server, and the variables a
// Wayland session gives its programs; false when the compositor did not come up.
bool startWeston(WaylandRun& a, const QString& socket)
{
    const QString runtime = a.path(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    a.weston = std::make_unique<Weston>(QStandardPaths::findExecutable(QStringLiteral("weston")), a.x.display, runtime, socket);
    if (a.weston->xwayland.isEmpty())
        return false;
    a.environmentChanges.insert(QStringLiteral("DISPLAY"), a.weston->xwayland);
    a.environmentChanges.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    a.environmentChanges.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return true;
}

// A setting for the run's next launch.
template <class Key, class Value>
void setting(WaylandRun& a, const Key& key, const Value& value)
{
    QDir().mkpath(a.path(QStringLiteral("config/vesk")));
    Defaults(a.path(QStringLiteral("config/vesk/defaults.json"))).write(key, value);
}

// Moves the pointer to `at` on the session's X server.
bool point(WaylandRun& a, QPoint at)
{
    return a.run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}).has_value();
}
// Clicks where the pointer is.
bool click(WaylandRun& a) { return a.run("xdotool", {"click", "1"}).has_value(); }
bool click(WaylandRun& a, QPoint at) { return point(a, at) && click(a); }

// The frames (in root coordinates) of the windows named exactly `name` that show on the session's
// X server.
QList<QRect> shownFrames(WaylandRun& a, const QString& name)
{
    static const QRegularExpression field(QStringLiteral("Absolute upper-left (X|Y):\\s+(-?\\d+)|(Width|Height):\\s+(\\d+)"));
    QList<QRect> out;
    for (const QString& id : a.shownWindowIDs(name)) {
        QRect frame;
        auto it = field.globalMatch(a.run("xwininfo", {"-id", id}).value_or(QString()));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == QLatin1String("X"))
                frame.moveLeft(m.captured(2).toInt());
            else if (m.captured(1) == QLatin1String("Y"))
                frame.moveTop(m.captured(2).toInt());
            else if (m.captured(3) == QLatin1String("Width"))
                frame.setWidth(m.captured(4).toInt());
            else if (m.captured(3) == QLatin1String("Height"))
                frame.setHeight(m.captured(4).toInt());
        }
        out << frame;
    }
    return out;
}

// The centres of the collapsed settings sidebar's rows, top to bottom, in a picture of the screen
// with the settings window at `window`: each 28-point tile in the 68-point column holds a glyph in
// its middle 13 points; the dividers between the sections are too thin to count.
QList<QPoint> sidebarRows(const QImage& screen, const QRect& window)
{
    const int left = window.left() + SettingsSidebar::collapsedWidth / 2 - 6;
    const QRgb background = screen.pixel(window.left() + 3, window.top() + window.height() / 2);
    const auto ink = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background))
                   + std::abs(qBlue(c) - qBlue(background))
               > 90;
    };
    QList<QPoint> rows;
    int run = 0;
    for (int y = window.top() + 30; y < window.bottom() - 10; ++y) {
        bool any = false;
        for (int x = left; x < left + 13 && !any; ++x)
            any = ink(screen.pixel(x, y));
        if (any) {
            ++run;
        } else {
            if (run >= 6)
                rows << QPoint(left + 6, y - run / 2);
            run = 0;
        }
    }
    return rows;
}

// Whether `screen` shows the menu panel at `frame`: its plain light background over nine tenths
// of it and all along its left edge (the desktop behind is a darker pattern, a window beside it
// has a frame), and ink in its "Report a Problem…" row.
bool menuPanelDrawn(const QImage& screen, const QRect& frame, const MenuBarPanelLayout& layout)
{
    if ((frame & screen.rect()) != frame)
        return false;
    const auto light = [&](int x, int y) {
        const QRgb c = screen.pixel(x, y);
        const int low = std::min({qRed(c), qGreen(c), qBlue(c)});
        const int high = std::max({qRed(c), qGreen(c), qBlue(c)});
        return low >= 200 && high - low <= 16;
    };
    int plain = 0;
    bool edge = true;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            const bool l = light(x, y);
            plain += l;
            edge = edge && (x > frame.left() + 3 || l);
        }
    int ink = 0;
    const QRect row = layout.rows[4].translated(frame.topLeft());
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ink += qGray(screen.pixel(x, y)) < 110;
    return edge && plain * 10 >= frame.width() * frame.height() * 9 && ink >= 20;
}

#define REQUIRE_WESTON()                                                                                             \
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("weston")), "weston");                          \
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("Xwayland")), "Xwayland (xwayland)");           \
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xdotool")), "xdotool")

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

// What holds on the session is what the settings and the problem report say: the Permissions
// pane doesn't turn Screen Recording on, the Status pane claims neither recording nor the volume
// keys (which reach vesk only while an X window has the focus), and the report's summary names the
// session instead of allowing a recording. The panes are read from what they trace once shown.
TEST(WaylandSessionApp, TheSettingsAndTheReportClaimNeitherRecordingNorTheVolumeKeys)
{
    REQUIRE_WESTON();
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("unzip")), "unzip");
    WaylandRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    ASSERT_TRUE(startWeston(a, QStringLiteral("vesk-test-wayland"))) << a.weston->log.constData();
    setting(a, Pref::volumeKeysReplaceOverlay, true); // asked for: the Volume row would read Ready
    setting(a, Pref::settingsSidebarCollapsed, true);  // rows of glyphs only, where no font moves them
    a.start();

    // The island opens the home panel; its gear (20 wide, 8 from the panel's edge) the settings.
    std::optional<QRect> island;
    ASSERT_TRUE(waitFor([&] {
        for (const QRect& frame : shownFrames(a, QStringLiteral("vesk island")))
            island = frame;
        return island.has_value();
    })) << "the island shows";
    ASSERT_TRUE(click(a, island->center()));
    ASSERT_TRUE(a.waitFor(QStringLiteral("island: expanded at rest (home)"))) << a.trace.constData();
    const auto gear = a.surfacePointOnScreen({428.0 / 2 - 8 - 10, HomeUI::Home::headerOffset + HomeUI::Home::headerHeight / 2});
    ASSERT_TRUE(gear);
    ASSERT_TRUE(click(a, *gear));
    // Its sidebar's rows, once drawn: General, Permissions; Gestures, Abilities; Status, Labs.
    QList<QPoint> rows;
    ASSERT_TRUE(waitFor([&] {
        const QList<QRect> window = shownFrames(a, QStringLiteral("vesk Settings"));
        rows = window.isEmpty() ? QList<QPoint>() : sidebarRows(a.grabScreen(), window.first());
        return rows.size() == 6;
    })) << rows.size() << " rows";
    ASSERT_TRUE(click(a, rows[1]));
    ASSERT_TRUE(a.waitFor(QStringLiteral("settings: Permissions shows"))) << a.trace.constData();
    const QString permissions = a.linesWith(QStringLiteral("settings: Permissions shows")).last();
    EXPECT_TRUE(permissions.contains(QStringLiteral("Screen Recording: Not available"))) << permissions.toStdString();
    ASSERT_TRUE(click(a, rows[4]));
    ASSERT_TRUE(a.waitFor(QStringLiteral("settings: Status shows"))) << a.trace.constData();
    const QString status = a.linesWith(QStringLiteral("settings: Status shows")).last();
    EXPECT_TRUE(status.contains(QStringLiteral("Screen recording: Not available"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Volume: Not available"))) << status.toStdString();

    // The menu panel, from its button (where the compositor put it), shows and makes the report;
    // with no Desktop folder it is saved in the home folder.
    std::optional<QRect> button;
    ASSERT_TRUE(waitFor([&] {
        for (const QRect& frame : shownFrames(a, QStringLiteral("vesk")))
            if (frame.size() == QSize(MenuBarPanelHost::screenButtonSize, MenuBarPanelHost::screenButtonSize))
                button = frame;
        return button.has_value();
    })) << "the menu panel's button shows";
    ASSERT_TRUE(click(a, button->center()));
    std::optional<QRect> panel;
    ASSERT_TRUE(waitFor([&] {
        for (const QRect& frame : shownFrames(a, QStringLiteral("vesk")))
            if (frame.width() == MenuBarPanelLayout::width)
                panel = frame;
        return panel.has_value();
    })) << "the menu panel opens";
    // The panel's layout, told by its height (the caption's height depends on the font).
    std::optional<MenuBarPanelLayout> layout;
    for (int caption = 1; caption < 80 && !layout; ++caption)
        if (menuBarPanelLayout(caption).size.height() == panel->height())
            layout = menuBarPanelLayout(caption);
    ASSERT_TRUE(layout) << panel->height();
    // And it shows: the compositor draws an override-redirect window where X has it. Its nested
    // output repaints late over a still surface, so the grab is read until the panel is there.
    QImage seen;
    EXPECT_TRUE(a.screenShows([&](const QImage& screen) { return menuPanelDrawn(screen, *panel, *layout); }, &seen))
        << "the menu panel is mapped at " << panel->x() << "," << panel->y() << " but not drawn";
    AppRun::keepScreen(seen, QStringLiteral("menu-panel"));
    ASSERT_TRUE(click(a, panel->topLeft() + layout->rows[4].center()));
    ASSERT_TRUE(waitFor([&] { return a.run("xdotool", {"getwindowfocus", "getwindowname"}) == QStringLiteral("Report a Problem"); }))
        << "the report's dialog has the keyboard";
    // Past the description to "Create Report".
    ASSERT_TRUE(a.run("xdotool", {"key", "Tab", "Return"}));
    QString zip;
    ASSERT_TRUE(waitFor([&] {
        const QStringList zips = QDir(a.home.path()).entryList({QStringLiteral("vesk report *.zip")}, QDir::Files);
        zip = zips.isEmpty() ? QString() : a.home.filePath(zips.first());
        return !zip.isEmpty();
    })) << a.trace.right(3000).constData();
    QProcess unzip;
    unzip.start(QStandardPaths::findExecutable(QStringLiteral("unzip")), {"-p", zip, "*/About this report.txt"});
    ASSERT_TRUE(unzip.waitForFinished(patienceMs));
    const QStringList summary = QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'));
    EXPECT_TRUE(summary.contains(QStringLiteral("Session Wayland (vesk runs through XWayland)"))) << summary.join('\n').toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("  Screen Recording: unavailable (On a Wayland session the screen records as "
                                                "black through XWayland)")))
        << summary.join('\n').toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("  Screen Recording: allowed")));
}

// A Wayland program's copy reaches vesk through the compositor, which owns it on X in the
// program's place: it is kept, credited to no program, so the compositor's name on the ignore
// list doesn't swallow it. Through XWayland a password manager's mark is honoured as on X11.
TEST(WaylandSessionApp, AWaylandProgramsCopyIsKeptAsFromAnUnknownProgram)
{
    REQUIRE_WESTON();
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xclip")), "xclip");
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
    VESK_REQUIRE_TOOL(QFileInfo::exists(plugin) ? plugin : QString(), "Qt's wayland plugin (qt6-wayland)");
    WaylandRun a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    ASSERT_TRUE(startWeston(a, QStringLiteral("vesk-test-wayland"))) << a.weston->log.constData();
    setting(a, Pref::clipboardIgnoredApps, QStringList{QStringLiteral("weston")});
    a.start();

    // Weston takes a copy from a program the user never typed in only while no newer copy exists
    // (it has no input serial to show): this one comes first.
    QProcess copier;
    copier.setProcessEnvironment(a.environment());
    copier.start(fixtureProgram(QStringLiteral("wayland_copier")), {"copied in a Wayland program"});
    const auto stopCopier = qScopeGuard([&] {
        copier.kill();
        copier.waitForFinished(patienceMs);
    });
    ASSERT_TRUE(copier.waitForStarted(patienceMs));
    QByteArray said;
    while (!said.contains("copied") && copier.waitForReadyRead(patienceMs))
        said += copier.readAllStandardOutput();
    ASSERT_TRUE(said.contains("copied")) << copier.readAllStandardError().constData();
    // Weston hands the copy to X with its next X traffic, which an X program asking for the
    // clipboard makes; the app hears of it then.
    ASSERT_TRUE(waitFor([&] {
        return a.run("xclip", {"-selection", "clipboard", "-o", "-t", "TARGETS"}).value_or(QString()).contains("UTF8_STRING");
    })) << "the copy reaches X";
    ASSERT_TRUE(a.waitFor(QStringLiteral("clipboard: 1 items"))) << a.trace.constData();
    const auto records = [&] {
        QFile file(a.path(QStringLiteral("data/vesk/History/clipboard.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    };
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records()[0].toObject()["text"].toString(), "copied in a Wayland program");
    EXPECT_FALSE(records()[0].toObject().contains("app")) << "the compositor is not the program that copied";

    // X programs on the session are named and judged as on X11.
    const auto own = [&](const QStringList& args) {
        auto owner = std::make_unique<QProcess>();
        owner->setProcessEnvironment(a.environment());
        owner->start(fixtureProgram(QStringLiteral("clipboard_owner")), args);
        return owner;
    };
    auto secret = own({"secret", "hunter2"});
    ASSERT_TRUE(a.waitFor(QStringLiteral("clipboard: a copy not kept (marked not to be kept)"))) << a.trace.constData();
    auto plain = own({"text", "copied in an X program"});
    ASSERT_TRUE(a.waitFor(QStringLiteral("clipboard: 2 items"))) << a.trace.constData();
    ASSERT_EQ(records().size(), 2);
    EXPECT_EQ(records()[0].toObject()["app"].toString(), "clipboard_owner");
    for (QProcess* owner : {secret.get(), plain.get()}) {
        owner->kill();
        owner->waitForFinished(patienceMs);
    }
}

} // namespace vesk::test::wayland_session_app_test
