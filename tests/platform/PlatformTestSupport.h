#pragma once

// Real-component rigs of the platform tests: a virtual X desktop with a window manager, the
// programs that drive it, and fixture programs followed line by line.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace vesk::test {

// Waits for processes, X and D-Bus give up only after the suite's patience: a loaded machine
// starts the sanitizer-built app in well over 30 s.
constexpr int generousWaitMs = patienceMs;

// Where a program the test needs is. Missing: a failure under CI=true (CI installs every tool),
// elsewhere the caller skips.
inline QString requiredProgram(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty() && underCi())
        ADD_FAILURE() << name.toStdString() << " is not installed (scripts/install-deps.sh installs it)";
    return path;
}

inline bool waitFor(const std::function<bool()>& condition, int ms = generousWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// Runs a client program to its end (xdotool, wmctrl); true when it exited with 0.
inline bool runClient(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(generousWaitMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool xdotool(const QStringList& arguments)
{
    return runClient(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
}

// A fixture program whose standard output the test follows line by line.
class FixtureProcess {
public:
    FixtureProcess(const QString& name, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(fixtureProgram(name), arguments);
    }
    ~FixtureProcess() { stop(); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(generousWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    qint64 pid() const { return m_process.processId(); }
    // Waits for a line starting with `prefix` (seen before or arriving now); the rest of the line.
    std::optional<QString> waitForLine(const QString& prefix)
    {
        std::optional<QString> found;
        waitFor([&] {
            m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
            for (const QString& line : m_output.split(QLatin1Char('\n'))) {
                if (line.startsWith(prefix) && m_output.contains(line + QLatin1Char('\n'))) {
                    found = line.mid(prefix.size()).trimmed();
                    return true;
                }
            }
            return m_process.state() == QProcess::NotRunning;
        });
        return found;
    }
    // Every whole line so far.
    QStringList lines()
    {
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        QStringList out = m_output.split(QLatin1Char('\n'));
        out.removeLast(); // the part after the last newline, not yet a line
        return out;
    }
    bool hasLine(const QString& line) { return countLines(line) > 0; }
    qsizetype countLines(const QString& line)
    {
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        return m_output.split(QLatin1Char('\n')).count(line);
    }

private:
    QProcess m_process;
    QString m_output;
};

// Whether a window manager has announced itself on the root window of `display` (EWMH's
// _NET_SUPPORTING_WM_CHECK): from then on it manages the windows mapped there.
inline bool windowManagerRuns(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    bool running = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_get_property_reply_t* p =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            running = p && xcb_get_property_value_length(p) == 4;
            std::free(p);
            std::free(atom);
        }
    }
    xcb_disconnect(c);
    return running;
}

// A virtual X desktop: Xvfb with one 1512 × 982 screen and openbox managing it (EWMH). Ready once
// the window manager announced itself on the root window.
class VirtualDesktop {
public:
    bool start()
    {
        const QString xvfb = requiredProgram(QStringLiteral("Xvfb"));
        const QString openbox = requiredProgram(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return false;
        // -displayfd picks a free display number and writes it to standard output.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1512x982x24", "-nolisten", "tcp", "-noreset"});
        if (!m_server.waitForStarted(generousWaitMs))
            return false;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(generousWaitMs))
            number += m_server.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_windowManager.setProcessEnvironment(env);
        m_windowManager.start(openbox, {"--sm-disable"});
        if (!m_windowManager.waitForStarted(generousWaitMs))
            return false;
        return waitFor([this] { return windowManagerRuns(m_display); });
    }
    ~VirtualDesktop()
    {
        for (QProcess* p : {&m_windowManager, &m_server}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(generousWaitMs)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    QString display() const { return m_display; }

    // Runs this test program again on the desktop (Qt on X11) with only the tests of `filter`;
    // they must all pass and none may skip.
    void runTests(const QString& filter, const QString& childSwitch) const
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(childSwitch, QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
        const bool finished = child.waitForFinished(240000);
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        ASSERT_TRUE(finished) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ]"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("[  PASSED  ] 0 tests"))) << "the child ran no test: " << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
    }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

} // namespace vesk::test
