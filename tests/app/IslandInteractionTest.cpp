// A person uses the island with the mouse and the keyboard on a real X desktop: clicks, Escape,
// a click in another window, an application switch, the shortcut, a full-screen window and file
// drags, against the application binary on the app-test rig (here a 1512 × 982 screen). Each test
// starts its own desktop and app, so they run beside each other.
#include "app/AppTestSupport.h"
#include "vesk/core/PreferenceKeys.h"

#include "platform/PlatformTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vesk::test::island_interaction_test {

namespace {

// Where to click the island: the notch's centre from the "geometry … notch=…" line, in X's
// coordinates (y down from the top of the 982 pt high screen).
std::optional<QPoint> islandCentre(const QString& geometryLine)
{
    const auto m = QRegularExpression(QStringLiteral(R"(notch=\{\{([\d.]+), ([\d.]+)\}, \{([\d.]+), ([\d.]+)\}\})"))
                       .match(geometryLine);
    if (!m.hasMatch())
        return std::nullopt;
    const double x = m.captured(1).toDouble() + m.captured(3).toDouble() / 2;
    const double y = m.captured(2).toDouble() + m.captured(4).toDouble() / 2;
    return QPoint(qRound(x), qRound(982 - y));
}

// The window named `name` (waiting for it); empty when it never showed.
QString windowNamed(AppRun& a, const QString& name)
{
    QString id;
    waitFor([&] {
        id = a.run("xdotool", {"search", "--name", name}).value_or(QString()).section(QLatin1Char('\n'), 0, 0);
        return !id.isEmpty();
    });
    return id;
}
QString activeWindow(AppRun& a) { return a.run("xdotool", {"getactivewindow"}).value_or(QString()); }

// A fixture program with the desktop's display.
std::unique_ptr<FixtureProcess> fixtureOn(const QString& display, const QString& name, const QStringList& arguments)
{
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    auto p = std::make_unique<FixtureProcess>(name, arguments);
    return p;
}

// The app on a 1512 × 982 desktop managed by openbox, with ⌃⌥Space as its shortcut; `before` runs
// once the window manager does, before the app starts. Fixtures started here get the display.
struct Desk {
    AppRun app{QSize(1512, 982)};
    std::optional<QPoint> centre;
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");

    ~Desk()
    {
        qputenv("DISPLAY", savedDisplay);
        qputenv("QT_QPA_PLATFORM", savedPlatform);
    }
    QString display() const { return app.x.display; }
    void start(const std::function<void()>& before = {})
    {
        ASSERT_TRUE(app.startWindowManager());
        if (before)
            before();
        app.setting(Pref::notchShortcut, QStringLiteral("ctrlOptSpace"));
        app.start();
        QStringList geometry;
        ASSERT_TRUE(waitFor([&] { return !(geometry = app.linesWith(QStringLiteral("geometry "))).isEmpty(); })) << app.trace.constData();
        centre = islandCentre(geometry.last());
        ASSERT_TRUE(centre) << geometry.last().toStdString();
    }
};

} // namespace

// A person uses the island with the mouse and the keyboard beside two windows of other applications.
TEST(IslandInteractionApp, ClicksEscapeAppSwitchesTheShortcutAndFullScreen)
{
    VESK_REQUIRE_TOOL(findTool("wmctrl"), "wmctrl");
    Desk desk;
    VESK_REQUIRE(desk.app.servicesReady(), "Xvfb, openbox, xdotool, pulseaudio and dbus-daemon");
    AppRun& app = desk.app;
    std::unique_ptr<FixtureProcess> a, b;
    QString windowA, windowB;
    // Two windows of other applications, the first one active, before the app starts.
    desk.start([&] {
        a = fixtureOn(desk.display(), QStringLiteral("x11_window"), {"vesk a", "60", "300"});
        b = fixtureOn(desk.display(), QStringLiteral("x11_window"), {"vesk b", "700", "300"});
        ASSERT_TRUE(a->waitForLine(QStringLiteral("window ")));
        ASSERT_TRUE(b->waitForLine(QStringLiteral("window ")));
        windowA = windowNamed(app, QStringLiteral("vesk a"));
        windowB = windowNamed(app, QStringLiteral("vesk b"));
        ASSERT_TRUE(app.xdotool({"windowactivate", "--sync", windowA}));
        ASSERT_TRUE(a->waitForLine(QStringLiteral("active")));
    });
    ASSERT_TRUE(desk.centre && a && b);
    const auto centre = desk.centre;
    // Traced as the launch ends, before or after the island first rests.
    EXPECT_TRUE(waitFor([&] { return !app.linesWith(QStringLiteral("shortcut: ⌃⌥Space on")).isEmpty(); })) << app.trace.constData();

    // 1. A click on the island opens the home panel and takes the keyboard.
    ASSERT_TRUE(app.clickAt(*centre));
    EXPECT_TRUE(app.waitFor(QStringLiteral("presenter surface → home"))) << app.trace.constData();
    EXPECT_TRUE(app.waitFor(QStringLiteral("island resting → expanded (click)")));
    EXPECT_TRUE(app.waitFor(QStringLiteral("island takes the keyboard")));

    // 2. Escape closes it and gives the keyboard back to the window that had it.
    ASSERT_TRUE(a->waitForLine(QStringLiteral("inactive")));
    ASSERT_TRUE(app.xdotool({"key", "Escape"}));
    EXPECT_TRUE(app.waitFor(QStringLiteral("island expanded → resting (escape)")));
    EXPECT_TRUE(waitFor([&] { return activeWindow(app) == windowA; }));

    // 3. Reopened, a click in the window below closes it; the window gets its press.
    ASSERT_TRUE(app.clickAt(*centre));
    ASSERT_TRUE(app.waitFor(QStringLiteral("island resting → expanded (click)")));
    ASSERT_TRUE(app.xdotool({"mousemove", "--sync", "100", "400", "click", "1"}));
    ASSERT_TRUE(app.waitFor(QStringLiteral("click outside at ")));
    const QString outside = app.markedLine();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(click outside at 100,582 · island \{\{.*\}\} · ignores true$)"))
                    .match(outside).hasMatch())
        << outside.toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("island expanded → resting (clickOutside)")));
    EXPECT_TRUE(a->waitForLine(QStringLiteral("press 100 400")));

    // 4. Reopened, another application comes forward: closed, and nothing is re-activated.
    ASSERT_TRUE(app.clickAt(*centre));
    ASSERT_TRUE(app.waitFor(QStringLiteral("island resting → expanded (click)")));
    ASSERT_TRUE(app.xdotool({"windowactivate", windowB}));
    EXPECT_TRUE(app.waitFor(QStringLiteral("island expanded → resting (appSwitch)")));
    ASSERT_TRUE(b->waitForLine(QStringLiteral("active")));
    QString active;
    EXPECT_TRUE(waitFor([&] { return (active = activeWindow(app)) == windowB; })) << active.toStdString();

    // 5. The shortcut toggles the island from any application.
    ASSERT_TRUE(app.xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(app.waitFor(QStringLiteral("island resting → expanded (click)")));
    ASSERT_TRUE(app.xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(app.waitFor(QStringLiteral("island expanded → resting (click)")));

    // 6. A full-screen window in front hides the island; back to normal, it returns.
    ASSERT_TRUE(app.run("wmctrl", {"-i", "-r", windowB, "-b", "add,fullscreen"}));
    ASSERT_TRUE(app.xdotool({"windowactivate", windowA}));
    ASSERT_TRUE(app.xdotool({"windowactivate", windowB}));
    EXPECT_TRUE(app.waitFor(QStringLiteral("full screen: hidden")));
    ASSERT_TRUE(app.run("wmctrl", {"-i", "-r", windowB, "-b", "remove,fullscreen"}));
    ASSERT_TRUE(app.xdotool({"windowactivate", windowA}));
    EXPECT_TRUE(app.waitFor(QStringLiteral("full screen: back")));

    EXPECT_EQ(app.app.state(), QProcess::Running);
}

// Another application's drag toward the notch: a file opens the drop zones, text changes nothing.
TEST(IslandInteractionApp, AFileDraggedToTheNotchOpensTheZonesAndTextDoesNot)
{
    Desk desk;
    VESK_REQUIRE(desk.app.servicesReady(), "Xvfb, openbox, xdotool, pulseaudio and dbus-daemon");
    desk.start();
    ASSERT_TRUE(desk.centre);
    AppRun& app = desk.app;
    const auto centre = desk.centre;
    const QString display = desk.display();

    // A file dragged toward the notch: approach, then the zones; text changes nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Real motion (relative moves: a warp makes no input event), in steps, to `to`; each step lands
    // before the next (--sync).
    auto moveInSteps = [&](QPoint from, QPoint to) {
        const int steps = 4;
        QPoint at = from;
        for (int i = 1; i <= steps; ++i) {
            const QPoint next = from + (to - from) * i / steps;
            ASSERT_TRUE(app.xdotool({"mousemove_relative", "--sync", "--", QString::number(next.x() - at.x()),
                                     QString::number(next.y() - at.y())}));
            at = next;
        }
    };
    // Below the notch, out of its zones (the approach), then just right of the notch's centre. With
    // `approached`, the pointer rests below the notch until the app says it saw the approach.
    const QPoint start(140, 700);
    const QPoint below(centre->x() + 10, 150);
    const QPoint atNotch(centre->x() + 10, centre->y() + 10);
    auto dragToNotch = [&](FixtureProcess& source, const std::function<bool()>& approached) {
        ASSERT_TRUE(source.waitForLine(QStringLiteral("window ")));
        ASSERT_TRUE(app.xdotool({"mousemove", "--sync", QString::number(start.x()), QString::number(start.y()),
                                 "mousedown", "1"}));
        ASSERT_TRUE(source.waitForLine(QStringLiteral("drag started")));
        moveInSteps(start, below);
        if (approached) {
            EXPECT_TRUE(approached());
        }
        moveInSteps(below, atNotch);
    };
    {
        const qsizetype before = app.traceNow().size();
        auto source = fixtureOn(display, QStringLiteral("drag_source"), {"text", QStringLiteral("just text")});
        dragToNotch(*source, nullptr);
        ASSERT_TRUE(app.xdotool({"mouseup", "1"}));
        ASSERT_TRUE(source->waitForLine(QStringLiteral("drag ended")));
        EXPECT_FALSE(app.traceNow().mid(before).contains("presenter surface → drop"));
    }
    {
        auto source = fixtureOn(display, QStringLiteral("drag_source"), {"file", path});
        const qsizetype before = app.traceNow().size();
        const auto traced = [&] { return app.traceNow().mid(before).toStdString(); };
        dragToNotch(*source, [&] { return app.waitFor(QStringLiteral("presenter surface → drop-approach")); });
        EXPECT_TRUE(app.waitFor(QStringLiteral("presenter surface → drop-zones"))) << traced();
        ASSERT_TRUE(app.xdotool({"mouseup", "1"}));
        ASSERT_TRUE(source->waitForLine(QStringLiteral("drag ended")));
        EXPECT_TRUE(app.waitFor(QStringLiteral("presenter surface → resting"))) << traced();
    }
    EXPECT_EQ(app.app.state(), QProcess::Running);
}

// The shortcut held by another application first: reported, and the app runs on.
TEST(IslandInteractionApp, AShortcutHeldByAnotherAppIsReportedAndTheAppRunsOn)
{
    Desk desk;
    VESK_REQUIRE(desk.app.servicesReady(), "Xvfb, openbox, xdotool, pulseaudio and dbus-daemon");
    std::unique_ptr<FixtureProcess> grabber;
    desk.start([&] {
        grabber = fixtureOn(desk.display(), QStringLiteral("key_grabber"), {"20", "12"});
        ASSERT_TRUE(grabber->waitForLine(QStringLiteral("grabbed")));
    });
    EXPECT_TRUE(waitFor([&] { return !desk.app.linesWith(QStringLiteral("shortcut: ⌃⌥Space taken by another app (10)")).isEmpty(); }))
        << desk.app.trace.constData();
    EXPECT_EQ(desk.app.app.state(), QProcess::Running);
}

} // namespace vesk::test::island_interaction_test
