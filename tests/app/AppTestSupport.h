#pragma once

// The application binary run as a user would run it, over real services each test starts: an Xvfb,
// a PulseAudio null sink, a private bus standing in for both the session and the system bus, and
// private XDG folders under a temporary home. What the app does is read from its trace.
#include "platform/PlatformTestSupport.h"
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"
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
#include <optional>

namespace vesk::test {

// True once `process` has ended. Qt's waitForFinished answers false for a process whose end an
// earlier event loop (a qWait, a QSignalSpy wait) already handled.
inline bool hasEnded(QProcess& process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(patienceMs);
}

// One running copy of the app with the services it talks to; the services end after the app.
struct AppRun {
    static constexpr QSize screenSize{1280, 800};
    PrivateX x{QStringLiteral("1280x800x24")};
    PrivatePulse pulse;
    PrivateBus bus;
    QTemporaryDir home;
    QProcess app;
    QByteArray trace;   // standard error so far
    qsizetype mark = 0; // where waitFor starts looking

    AppRun() = default;
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;
    ~AppRun()
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(patienceMs))
                app.kill();
            app.waitForFinished(patienceMs);
        }
    }

    bool servicesReady() const { return !x.display.isEmpty() && pulse.running && !bus.address.isEmpty(); }
    QString path(const QString& relative) const { return home.filePath(relative); }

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

    // The ids of the windows named exactly `name` that show.
    QStringList shownWindowIDs(const QString& name)
    {
        return run("xdotool", {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(name)})
            .value_or(QString())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
            QDir().mkpath(path(QStringLiteral("config/vesk")));
            Defaults defaults(path(QStringLiteral("config/vesk/defaults.json")));
            defaults.write(Pref::onboardingDone, true);
            defaults.write(Pref::onboardingTakeOverAsked, true);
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

    // Trace lines holding `needle`: every one so far, or those after the mark.
    QStringList linesWith(const QString& needle) { return linesFrom(0, needle); }
    QStringList linesAfterMark(const QString& needle) { return linesFrom(mark, needle); }

    // The screen as it shows now, through ffmpeg's X grabber; a null image when it fails.
    QImage grabScreen() const
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("screen.png"));
        QProcess ffmpeg;
        ffmpeg.setProcessEnvironment(environment());
        ffmpeg.start(findTool("ffmpeg"), {"-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                                          QStringLiteral("%1x%2").arg(screenSize.width()).arg(screenSize.height()),
                                          "-i", x.display, "-frames:v", "1", "-y", file});
        if (!ffmpeg.waitForFinished(patienceMs))
            return {};
        return QImage(file);
    }
    // The screen once two grabs in a row show the same pixels (a view still moving is not read).
    QImage grabStillScreen() const
    {
        QImage last = grabScreen();
        QImage now;
        test::waitFor([&] {
            now = grabScreen();
            const bool still = !now.isNull() && now == last;
            last = now;
            return still;
        });
        return now;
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
        const QPointF panel(m.captured(1).toDouble(),
                            screenSize.height() - m.captured(2).toDouble() - m.captured(4).toDouble());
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
