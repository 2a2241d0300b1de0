#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"

#include "platform/PlatformTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vesk::test::island_interaction_test {

namespace {

// The real application on the virtual desktop, with fresh settings of its own; its trace lines are
// followed on standard error.
class App {
public:
    App(const QString& display, const QString& shortcut = {})
    {
        // A run that has had its tour: the welcome card would take the island's clicks.
        Defaults defaults(m_home.filePath(QStringLiteral("config/vesk/defaults.json")));
        defaults.write(Pref::onboardingDone, true);
        defaults.write(Pref::onboardingTakeOverAsked, true);
        if (!shortcut.isEmpty())
            defaults.write(Pref::notchShortcut, shortcut);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VESK_UNDER_TESTS"));
        env.insert(QStringLiteral("VESK_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        QDir(m_home.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(qEnvironmentVariable("VESK_BINARY_DIR") + QStringLiteral("/vesk"), {});
    }
    ~App()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(generousWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The first trace line after position `from` containing `needle` (waiting for it); none when it
    // never came.
    std::optional<QString> waitForLine(const QString& needle, int ms = generousWaitMs)
    {
        std::optional<QString> found;
        waitFor([&] {
            m_err += QString::fromUtf8(m_process.readAllStandardError());
            const qsizetype at = m_err.indexOf(needle, m_from);
            if (at >= 0) {
                const qsizetype end = m_err.indexOf(QLatin1Char('\n'), at);
                if (end >= 0) {
                    const qsizetype start = m_err.lastIndexOf(QLatin1Char('\n'), at) + 1;
                    found = m_err.mid(start, end - start);
                    m_from = end + 1;
                    return true;
                }
            }
            return m_process.state() == QProcess::NotRunning;
        }, ms);
        return found;
    }
    bool saw(const QString& needle) { return waitForLine(needle).has_value(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString output()
    {
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err;
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_err;
    qsizetype m_from = 0;
};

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

// Runs the desktop's own programs with its display.
struct DesktopTools {
    QString display;
    bool run(const QString& tool, const QStringList& arguments) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStandardPaths::findExecutable(tool), arguments);
        if (!p.waitForFinished(generousWaitMs)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        m_lastOutput = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool xdotool(const QStringList& arguments) const { return run(QStringLiteral("xdotool"), arguments); }
    QString windowNamed(const QString& name) const
    {
        QString id;
        waitFor([&] {
            if (run(QStringLiteral("xdotool"), {"search", "--name", name}))
                id = m_lastOutput.section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        });
        return id;
    }
    // Moves the pointer onto `p` and clicks there. The last step is a real motion, so the
    // island's pointer tracking sees it.
    bool clickAt(QPoint p) const
    {
        return xdotool({"mousemove", "--sync", QString::number(p.x() - 2), QString::number(p.y())})
               && xdotool({"mousemove_relative", "--sync", "2", "0"}) && xdotool({"click", "1"});
    }
    mutable QString m_lastOutput;
};

// A fixture program with the desktop's display.
std::unique_ptr<FixtureProcess> fixtureOn(const QString& display, const QString& name, const QStringList& arguments)
{
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    auto p = std::make_unique<FixtureProcess>(name, arguments);
    return p;
}

} // namespace

// A person uses the island with the mouse and the keyboard on a real X desktop.
TEST(IslandInteraction, MouseKeyboardAppSwitchesShortcutFullScreenAndDrags)
{
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xdotool")), "xdotool");
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("wmctrl")), "wmctrl");
    VirtualDesktop desktop;
    if (!desktop.start()) {
        if (underCi())
            FAIL() << "no Xvfb with openbox";
        GTEST_SKIP() << "no Xvfb with openbox";
    }
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    const DesktopTools tools{desktop.display(), {}};

    auto a = fixtureOn(desktop.display(), QStringLiteral("x11_window"), {"vesk a", "60", "300"});
    auto b = fixtureOn(desktop.display(), QStringLiteral("x11_window"), {"vesk b", "700", "300"});
    ASSERT_TRUE(a->waitForLine(QStringLiteral("window ")));
    ASSERT_TRUE(b->waitForLine(QStringLiteral("window ")));
    const QString windowA = tools.windowNamed(QStringLiteral("vesk a"));
    const QString windowB = tools.windowNamed(QStringLiteral("vesk b"));
    ASSERT_TRUE(tools.xdotool({"windowactivate", "--sync", windowA}));
    ASSERT_TRUE(a->waitForLine(QStringLiteral("active")));

    auto running = std::make_unique<App>(desktop.display(), QStringLiteral("ctrlOptSpace"));
    App& app = *running;
    const auto geometry = app.waitForLine(QStringLiteral("geometry "));
    ASSERT_TRUE(geometry) << app.output().toStdString();
    const auto centre = islandCentre(*geometry);
    ASSERT_TRUE(centre) << geometry->toStdString();
    EXPECT_TRUE(app.saw(QStringLiteral("shortcut: ⌃⌥Space on")));

    // 1. A click on the island opens the home panel and takes the keyboard. Until the view has laid
    // the island out, a click there passes through; so click again until one lands.
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
        ASSERT_TRUE(tools.xdotool({"mousemove", "--sync", QString::number(centre->x()), QString::number(centre->y()), "click", "1"}));
        opened = app.waitForLine(QStringLiteral("presenter surface → home"), 3000).has_value();
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(app.saw(QStringLiteral("island resting → expanded (click)")));
    EXPECT_TRUE(app.saw(QStringLiteral("island takes the keyboard")));

    // 2. Escape closes it and gives the keyboard back to the window that had it.
    ASSERT_TRUE(a->waitForLine(QStringLiteral("inactive")));
    ASSERT_TRUE(tools.xdotool({"key", "Escape"}));
    EXPECT_TRUE(app.saw(QStringLiteral("island expanded → resting (escape)")));
    EXPECT_TRUE(waitFor([&] {
        tools.xdotool({"getactivewindow"});
        return tools.m_lastOutput == windowA;
    }));

    // 3. Reopened, a click in the window below closes it; the window gets its press.
    ASSERT_TRUE(tools.clickAt(*centre));
    ASSERT_TRUE(app.saw(QStringLiteral("island resting → expanded (click)")));
    ASSERT_TRUE(tools.xdotool({"mousemove", "--sync", "100", "400", "click", "1"}));
    const auto outside = app.waitForLine(QStringLiteral("click outside at "));
    ASSERT_TRUE(outside);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(click outside at 100,582 · island \{\{.*\}\} · ignores true$)"))
                    .match(*outside).hasMatch())
        << outside->toStdString();
    EXPECT_TRUE(app.saw(QStringLiteral("island expanded → resting (clickOutside)")));
    EXPECT_TRUE(a->waitForLine(QStringLiteral("press 100 400")));

    // 4. Reopened, another application comes forward: closed, and nothing is re-activated.
    ASSERT_TRUE(tools.clickAt(*centre));
    ASSERT_TRUE(app.saw(QStringLiteral("island resting → expanded (click)")));
    ASSERT_TRUE(tools.xdotool({"windowactivate", windowB}));
    EXPECT_TRUE(app.saw(QStringLiteral("island expanded → resting (appSwitch)")));
    ASSERT_TRUE(b->waitForLine(QStringLiteral("active")));
    EXPECT_TRUE(waitFor([&] {
        tools.xdotool({"getactivewindow"});
        return tools.m_lastOutput == windowB;
    })) << tools.m_lastOutput.toStdString();

    // 5. The shortcut toggles the island from any application.
    ASSERT_TRUE(tools.xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(app.saw(QStringLiteral("island resting → expanded (click)")));
    ASSERT_TRUE(tools.xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(app.saw(QStringLiteral("island expanded → resting (click)")));

    // 6. A full-screen window in front hides the island; back to normal, it returns.
    ASSERT_TRUE(tools.run(QStringLiteral("wmctrl"), {"-i", "-r", windowB, "-b", "add,fullscreen"}));
    ASSERT_TRUE(tools.xdotool({"windowactivate", windowA}));
    ASSERT_TRUE(tools.xdotool({"windowactivate", windowB}));
    EXPECT_TRUE(app.saw(QStringLiteral("full screen: hidden")));
    ASSERT_TRUE(tools.run(QStringLiteral("wmctrl"), {"-i", "-r", windowB, "-b", "remove,fullscreen"}));
    ASSERT_TRUE(tools.xdotool({"windowactivate", windowA}));
    EXPECT_TRUE(app.saw(QStringLiteral("full screen: back")));

    // 7. A file dragged toward the notch: approach, then the zones; text changes nothing.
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
            ASSERT_TRUE(tools.xdotool({"mousemove_relative", "--sync", "--", QString::number(next.x() - at.x()),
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
        ASSERT_TRUE(tools.xdotool({"mousemove", "--sync", QString::number(start.x()), QString::number(start.y()),
                                   "mousedown", "1"}));
        ASSERT_TRUE(source.waitForLine(QStringLiteral("drag started")));
        moveInSteps(start, below);
        if (approached)
            EXPECT_TRUE(approached());
        moveInSteps(below, atNotch);
    };
    {
        const qsizetype before = app.output().size();
        auto source = fixtureOn(desktop.display(), QStringLiteral("drag_source"), {"text", QStringLiteral("just text")});
        dragToNotch(*source, nullptr);
        ASSERT_TRUE(tools.xdotool({"mouseup", "1"}));
        ASSERT_TRUE(source->waitForLine(QStringLiteral("drag ended")));
        EXPECT_FALSE(app.output().mid(before).contains(QStringLiteral("presenter surface → drop")));
    }
    {
        auto source = fixtureOn(desktop.display(), QStringLiteral("drag_source"), {"file", path});
        const qsizetype before = app.output().size();
        const auto traced = [&] { return app.output().mid(before).toStdString(); };
        dragToNotch(*source, [&] { return app.saw(QStringLiteral("presenter surface → drop-approach")); });
        EXPECT_TRUE(app.saw(QStringLiteral("presenter surface → drop-zones"))) << traced();
        ASSERT_TRUE(tools.xdotool({"mouseup", "1"}));
        ASSERT_TRUE(source->waitForLine(QStringLiteral("drag ended")));
        EXPECT_TRUE(app.saw(QStringLiteral("presenter surface → resting"))) << traced();
    }
    EXPECT_TRUE(app.running());
    running.reset();

    // The shortcut held by another application first: reported, and the app runs on.
    auto grabber = fixtureOn(desktop.display(), QStringLiteral("key_grabber"), {"20", "12"});
    ASSERT_TRUE(grabber->waitForLine(QStringLiteral("grabbed")));
    App second(desktop.display(), QStringLiteral("ctrlOptSpace"));
    EXPECT_TRUE(second.saw(QStringLiteral("shortcut: ⌃⌥Space taken by another app (10)"))) << second.output().toStdString();
    EXPECT_TRUE(second.running());

    qputenv("DISPLAY", savedDisplay);
    qputenv("QT_QPA_PLATFORM", savedPlatform);
}

} // namespace vesk::test::island_interaction_test
