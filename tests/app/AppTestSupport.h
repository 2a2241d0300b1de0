#pragma once

// The application binary run as a user would run it, over real services each test starts: an Xvfb
// with a window manager, a PulseAudio null sink, a private bus standing in for both the session and
// the system bus, and private XDG folders under a temporary home. What the app does is read from
// its trace.
#include "platform/PlatformTestSupport.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/layout/IslandLayout.h"
#include "vesk/island/shell/NotchPanel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace vesk::test {

// True once `process` has ended. Qt's waitForFinished answers false for a process whose end an
// earlier event loop (a qWait, a QSignalSpy wait) already handled.
inline bool hasEnded(QProcess& process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(patienceMs);
}

// One running copy of the app on a desktop of its own: the rig every app test uses. The desktop is
// an Xvfb of `screen` managed by openbox (unless `windowManaged` is off), with a PulseAudio null
// sink and a private bus; the user's hands are xdotool on that display (`moveTo`, `clickAt`,
// `clickOn`), what the user sees is a screen grab (`grabScreen`, `screenShows`), what the app does
// is its trace (`waitFor`). The services end after the app.
struct AppRun {
    static constexpr QSize screenSize{1280, 800};
    const QSize screen;
    PrivateX x;
    PrivatePulse pulse;
    PrivateBus bus;
    QTemporaryDir home;
    QProcess windowManager;
    QProcess app;
    QByteArray trace;   // standard error so far
    qsizetype mark = 0; // where waitFor starts looking
    // openbox manages the display from `start` on, as a desktop's window manager would.
    bool windowManaged = true;

    explicit AppRun(QSize size = screenSize)
        : screen(size)
        , x(QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()))
    {
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;
    ~AppRun()
    {
        for (QProcess* p : {&app, &windowManager}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(patienceMs))
                p->kill();
            p->waitForFinished(patienceMs);
        }
    }

    // The display, the sound server and the bus run, and the tools the rig drives them with exist.
    bool servicesReady() const
    {
        return !x.display.isEmpty() && pulse.running && !bus.address.isEmpty() && !findTool("xdotool").isEmpty()
               && !findTool("ffmpeg").isEmpty() && (!windowManaged || !findTool("openbox").isEmpty());
    }
    QString path(const QString& relative) const { return home.filePath(relative); }

    // A setting the app reads when it starts.
    template <class Key, class Value>
    void setting(const Key& key, const Value& value)
    {
        QDir().mkpath(path(QStringLiteral("config/vesk")));
        Defaults(path(QStringLiteral("config/vesk/defaults.json"))).write(key, value);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VESK_UNDER_TESTS"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // An X11 session on the test's own X server, whatever session runs the tests.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        env.insert(QStringLiteral("VESK_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("DISPLAY"), x.display);
        env.insert(QStringLiteral("PULSE_SERVER"), pulse.server());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        for (const QString& name : environmentChanges.keys())
            env.insert(name, environmentChanges.value(name));
        return env;
    }
    // Variables set over the ones above (another session's, say).
    QProcessEnvironment environmentChanges;

    // openbox manages the display from here on (`start` calls it when `windowManaged`).
    bool startWindowManager()
    {
        if (windowManager.state() != QProcess::NotRunning)
            return true;
        windowManager.setProcessEnvironment(x.env());
        windowManager.start(findTool("openbox"), {"--sm-disable"});
        return windowManager.waitForStarted(patienceMs) && test::waitFor([&] { return windowManagerRuns(x.display); });
    }

    // Runs a tool on the app's display and bus; its standard output, or none when it failed.
    std::optional<QString> run(const char* tool, const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(findTool(tool), arguments);
        if (!p.waitForFinished(patienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    bool xdotool(const QStringList& arguments) { return run("xdotool", arguments).has_value(); }

    // The pointer's hands. A warp (`mousemove`) makes no input event, so the app's pointer tracking
    // never hears of it: `moveTo` ends with a real motion. The warp lands 2 px short, since --sync
    // to where the pointer already is never returns.
    bool moveTo(QPoint at)
    {
        return xdotool({"mousemove", "--sync", QString::number(at.x() - 2), QString::number(at.y())})
               && xdotool({"mousemove_relative", "--sync", "2", "0"});
    }
    // A place on no window of the app, low on the left.
    QPoint away() const { return QPoint(10, screen.height() - 100); }
    bool moveAway() { return moveTo(away()); }
    // Waits until the island's pointer tracking last found the pointer over it (`over`) or away
    // (as it starts: it traces only a change).
    bool waitForPointer(bool over)
    {
        return test::waitFor([&] {
            QString last;
            for (const QString& line : linesWith(QStringLiteral("notch: ")))
                if (line.contains(QStringLiteral("notch: takes the pointer")) || line.contains(QStringLiteral("notch: lets the pointer through")))
                    last = line;
            return last.contains(QStringLiteral("takes")) == over;
        });
    }
    // Brings the pointer onto the island at `at` (its pill, its card) once the island's pointer
    // tracking has seen it leave, and waits until the tracking finds it there: the finding is not
    // one left over from an earlier visit. A pill under the pointer stays until the pointer leaves.
    bool pointAt(QPoint at) { return moveAway() && waitForPointer(false) && moveTo(at) && waitForPointer(true); }
    // One click on the island, where the app knows the pointer is.
    bool clickAt(QPoint at) { return pointAt(at) && clickHere(); }
    // One click where the pointer rests.
    bool clickHere() { return xdotool({"click", "1"}); }
    // One click on another window (the floating player, a popover, the settings): the pointer comes
    // in from elsewhere by a real motion. The caller waits until the window shows there.
    bool clickOn(QPoint at) { return moveAway() && moveTo(at) && xdotool({"click", "1"}); }

    // The ids of the windows named exactly `name` that show.
    QStringList shownWindowIDs(const QString& name)
    {
        return run("xdotool", {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(name)})
            .value_or(QString())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The frames of the mapped top-level windows named exactly `name` (menus included, which
    // xdotool's search leaves out).
    QList<QRect> topWindowsNamed(const QString& name)
    {
        static const QRegularExpression child(QStringLiteral(R"re(^\s+0x[0-9a-f]+ "(.*)": \(.*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))re"));
        QList<QRect> out;
        for (const QString& line : run("xwininfo", {"-root", "-children"}).value_or(QString()).split(QLatin1Char('\n'))) {
            const auto m = child.match(line);
            if (!m.hasMatch() || m.captured(1) != name)
                continue;
            const QRect frame(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            const QString id = line.trimmed().section(QLatin1Char(' '), 0, 0);
            if (run("xwininfo", {"-id", id}).value_or(QString()).contains(QLatin1String("Map State: IsViewable")))
                out << frame;
        }
        return out;
    }
    // The frame on the screen of a window named exactly `name` that shows.
    std::optional<QRect> shownWindow(const QString& name)
    {
        static const QRegularExpression frame(QStringLiteral(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))"),
                                              QRegularExpression::DotMatchesEverythingOption);
        for (const QString& id : shownWindowIDs(name)) {
            const auto m = frame.match(run("xdotool", {"getwindowgeometry", id}).value_or(QString()));
            if (m.hasMatch())
                return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        }
        return std::nullopt;
    }

    // Where the pill shows on the screen, from the first "pill rect" line after the mark (in the
    // panel) and the "geometry … panel=" line (whose y runs up from the bottom of the screen).
    std::optional<QRect> pillOnScreen()
    {
        static const QRegularExpression pillRect(QStringLiteral(R"(pill rect (-?\d+),(-?\d+) (\d+)×(\d+))"));
        static const QRegularExpression panel(QStringLiteral(R"(panel=\{\{([\d.-]+), ([\d.-]+)\}, \{([\d.]+), ([\d.]+)\}\})"));
        std::optional<QRect> rect;
        (void)test::waitFor([&] {
            const QStringList pills = linesAfterMark(QStringLiteral("pill rect ")), geometry = linesWith(QStringLiteral("geometry "));
            if (pills.isEmpty() || geometry.isEmpty())
                return false;
            const auto p = pillRect.match(pills.first());
            const auto g = panel.match(geometry.last());
            if (!p.hasMatch() || !g.hasMatch())
                return false;
            const double panelTop = screen.height() - g.captured(2).toDouble() - g.captured(4).toDouble();
            rect = QRect(qRound(g.captured(1).toDouble() + p.captured(1).toDouble()), qRound(panelTop + p.captured(2).toDouble()),
                         p.captured(3).toInt(), p.captured(4).toInt());
            return true;
        });
        return rect;
    }

    // Starts the app and waits until its island rests.
    // Off: the run starts as one that has had its tour, so the welcome card stays out of the way.
    bool firstRun = false;
    // The trace line that tells the app is up; a run that shows an activity from its launch on
    // (a held file, say) never rests and names that activity's line here.
    QString ready = QStringLiteral("presenter surface → resting");
    // A program (with its arguments) the app is started through, when not started directly.
    QStringList launcher;

    void start()
    {
        if (!firstRun) {
            setting(Pref::onboardingDone, true);
            setting(Pref::onboardingTakeOverAsked, true);
        }
        if (windowManaged) {
            ASSERT_TRUE(startWindowManager()) << "openbox did not start";
        }
        QDir().mkpath(path(QStringLiteral("run")));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        app.setProcessEnvironment(environment());
        app.setReadChannel(QProcess::StandardError);
        const QString binary = QString::fromLocal8Bit(qgetenv("VESK_BINARY_DIR")) + QStringLiteral("/vesk");
        if (launcher.isEmpty())
            app.start(binary, {});
        else
            app.start(launcher.first(), launcher.mid(1) << binary);
        ASSERT_TRUE(app.waitForStarted(patienceMs));
        ASSERT_TRUE(waitFor(ready)) << trace.constData();
        // The app traces its island laid out before the window that shows it is mapped: a press
        // until then reaches the desktop below, while pointer tracking (which reads the pointer
        // everywhere) already finds it over the island. (On a Wayland session the compositor
        // places the window; the test finds its frame itself.)
        if (windowManaged) {
            ASSERT_TRUE(test::waitFor([&] { return islandWindowShows(); })) << "the island's window never showed\n"
                                                                            << traceNow().constData();
        }
    }
    // Whether the island's panel (the whole panel's size) is mapped on the screen.
    bool islandWindowShows()
    {
        static const QRegularExpression size(QStringLiteral(R"(Geometry: (\d+)x(\d+))"));
        for (const QString& id : shownWindowIDs(QStringLiteral("vesk island"))) {
            const auto m = size.match(run("xdotool", {"getwindowgeometry", id}).value_or(QString()));
            if (m.hasMatch() && m.captured(1).toInt() == int(NotchPanel::width) && m.captured(2).toInt() == int(NotchPanel::height))
                return true;
        }
        return false;
    }
    // Ends the app as the session would (SIGTERM) and waits for its end; true when it ended.
    // `start` starts a new copy on the same desktop and home; its trace starts afresh.
    bool quit()
    {
        app.terminate();
        const bool ended = hasEnded(app);
        trace += app.readAllStandardError();
        return ended;
    }
    void restart()
    {
        trace.clear();
        mark = 0;
        start();
    }

    // Waits for a trace line holding `needle` after the last one waited for; moves the mark past it.
    bool waitFor(const QString& needle, int ms = patienceMs)
    {
        const QByteArray text = needle.toUtf8();
        const QDeadlineTimer deadline(ms);
        while (true) {
            trace += app.readAllStandardError();
            const qsizetype at = trace.indexOf(text, mark);
            if (at >= 0) {
                mark = at + text.size();
                return true;
            }
            if (app.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            app.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
        }
    }

    // Waits for the first trace line after the mark holding any of `needles`; moves the mark past
    // it and gives the index of the needle it held, or -1.
    int waitForAny(const QStringList& needles, int ms = patienceMs)
    {
        const QDeadlineTimer deadline(ms);
        while (true) {
            trace += app.readAllStandardError();
            qsizetype first = -1;
            int which = -1;
            for (int i = 0; i < needles.size(); ++i) {
                const QByteArray text = needles[i].toUtf8();
                const qsizetype at = trace.indexOf(text, mark);
                if (at >= 0 && (first < 0 || at < first)) {
                    first = at;
                    which = i;
                }
            }
            if (which >= 0) {
                mark = first + needles[which].toUtf8().size();
                return which;
            }
            if (app.state() == QProcess::NotRunning || deadline.hasExpired())
                return -1;
            app.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
        }
    }

    // The whole trace so far.
    const QByteArray& traceNow()
    {
        trace += app.readAllStandardError();
        return trace;
    }
    // The line holding the last `needle` waited for (the mark sits in it); empty when none.
    QString markedLine()
    {
        traceNow();
        const qsizetype start = trace.lastIndexOf('\n', std::max<qsizetype>(0, mark - 1)) + 1;
        const qsizetype end = trace.indexOf('\n', mark);
        return QString::fromUtf8(trace.mid(start, end < 0 ? -1 : end - start));
    }

    // Trace lines holding `needle`: every one so far, or those after the mark.
    QStringList linesWith(const QString& needle) { return linesFrom(0, needle); }
    QStringList linesAfterMark(const QString& needle) { return linesFrom(mark, needle); }

    // The screen as it shows now, through ffmpeg's X grabber; a null image when it fails.
    QImage grabScreen() const
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("screen.png"));
        QProcess ffmpeg;
        ffmpeg.setProcessEnvironment(x.env());
        ffmpeg.start(findTool("ffmpeg"), {"-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                                          QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()),
                                          "-i", x.display, "-frames:v", "1", "-y", file});
        if (!ffmpeg.waitForFinished(patienceMs))
            return {};
        return QImage(file);
    }
    // Grabs the screen until a grab `shows` what is looked for (true), or the patience runs out
    // (false). The state looked at is one the app has traced already; its pixels follow as the
    // app paints, however late. `last` gets the last grab, for the failure's message.
    bool screenShows(const std::function<bool(const QImage&)>& shows, QImage* last = nullptr, int ms = patienceMs)
    {
        QImage shot;
        const bool shown = test::waitFor([&] {
            shot = grabScreen();
            return !shot.isNull() && shows(shot);
        }, ms);
        if (last)
            *last = shot;
        if (!shown)
            keepScreen(shot, QStringLiteral("unmet"));
        return shown;
    }
    // With VESK_TEST_SCREENS naming a folder, `shot` is kept there as "<test>-<what>.png" (a check
    // on the screen that failed keeps its last grab), for a person to look at.
    static void keepScreen(const QImage& shot, const QString& what)
    {
        const QString folder = qEnvironmentVariable("VESK_TEST_SCREENS");
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (folder.isEmpty() || shot.isNull() || !test)
            return;
        QDir().mkpath(folder);
        shot.save(QStringLiteral("%1/%2.%3-%4.png").arg(folder, QString::fromLatin1(test->test_suite_name()),
                                                           QString::fromLatin1(test->name()), what));
    }

    // Where a point of the island's surface shows on the screen: `inSurface` runs from the top centre
    // of the surface, the panel's top left comes from the "geometry … panel=" line (whose y runs up
    // from the bottom of the screen). Xvfb has no notch, so the island floats: scaled about the
    // panel's top centre under a top padding, as the island's layout places it.
    std::optional<QPoint> surfacePointOnScreen(QPointF inSurface)
    {
        static const QRegularExpression panelFrame(
            QStringLiteral(R"(panel=\{\{([\d.-]+), ([\d.-]+)\}, \{([\d.]+), ([\d.]+)\}\})"));
        QString line;
        test::waitFor([&] {
            const QStringList geometry = linesWith(QStringLiteral("geometry display="));
            if (!geometry.isEmpty())
                line = geometry.last();
            return !line.isEmpty();
        });
        const QRegularExpressionMatch m = panelFrame.match(line);
        if (!m.hasMatch() || !line.contains(QStringLiteral("source=simulated")))
            return std::nullopt;
        const QPointF panel(m.captured(1).toDouble(), screen.height() - m.captured(2).toDouble() - m.captured(4).toDouble());
        IslandLayoutInput in;
        in.canvas = QSizeF(NotchPanel::width, NotchPanel::height);
        in.floating = true;
        const IslandLayout layout = IslandLayout::compute(in);
        return (panel + layout.canvas.map(QPointF(layout.centreX, layout.topPadding) + inSurface)).toPoint();
    }

private:
    QStringList linesFrom(qsizetype from, const QString& needle)
    {
        trace += app.readAllStandardError();
        QStringList out;
        for (const QString& line : QString::fromUtf8(trace.mid(from)).split(QLatin1Char('\n')))
            if (line.contains(needle))
                out << line;
        return out;
    }
};

} // namespace vesk::test
