#pragma once

// Real services for backend tests, each started privately by the test: a D-Bus session bus, an X
// server, a PulseAudio daemon with a null sink. Under CI a missing tool fails the test.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {

// The tool's path, or empty. Use with VESK_REQUIRE.
inline QString findTool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// Skips outside CI, fails under CI, when `condition` does not hold.
#define VESK_REQUIRE(condition, what)                                                      \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            if (::vesk::test::underCi())                                                  \
                FAIL() << "missing under CI: " << what;                                   \
            else                                                                          \
                GTEST_SKIP() << "not available: " << what;                                \
        }                                                                                 \
    } while (0)

// A fixture daemon (tests/fixtures) serving on the bus at `busAddress`; `send` types a command line
// into it and waits for its answer.
struct FixtureDaemon {
    QProcess process;
    bool ready = false;

    FixtureDaemon(const QString& name, const QString& busAddress)
    {
        process.start(fixtureProgram(name), {busAddress});
        ready = process.waitForStarted(patienceMs) && waitFor("ready");
    }
    ~FixtureDaemon()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(patienceMs))
            process.kill();
    }
    bool waitFor(const QByteArray& line)
    {
        QByteArray seen;
        while (!seen.contains(line)) {
            if (!process.waitForReadyRead(patienceMs))
                return false;
            seen += process.readAllStandardOutput();
        }
        return true;
    }
    bool send(const QByteArray& command)
    {
        process.write(command + '\n');
        return waitFor("ok " + command);
    }
};

// Runs a tool to its end and returns its standard output ("" when it failed).
inline QString runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(patienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The path of a tool a real-component test needs. Missing: under CI=true the test fails, elsewhere
// it is skipped (the caller returns when the result is empty).
inline QString requireTool(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        if (underCi())
            ADD_FAILURE() << name.toStdString() << " is needed for this test";
        else
            GTEST_LOG_(WARNING) << "skipping: " << name.toStdString() << " not installed";
    }
    return path;
}

// A private session bus for one test, ended with it.
struct PrivateBus {
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        const QString program = requireTool(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        daemon.start(program, {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(60000))
            return;
        QByteArray line;
        while (!line.contains('\n') && daemon.waitForReadyRead(patienceMs))
            line += daemon.readAllStandardOutput();
        address = QString::fromLatin1(line.trimmed());
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(60000);
    }
    // An environment whose session bus is this one.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        return env;
    }
    // Runs a client program to its end, serving this thread's events meanwhile (the server it talks
    // to may live here); its standard output.
    QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
        if (exitCode)
            *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAllStandardOutput();
    }
};

// A long-running client (gdbus monitor, a fixture server) whose output is read as it comes.
struct Client {
    QProcess process;
    QByteArray output;

    Client(const PrivateBus& bus, const QString& program, const QStringList& arguments)
    {
        process.setProcessEnvironment(bus.environment());
        process.start(program, arguments);
        process.waitForStarted(60000);
    }
    ~Client()
    {
        process.terminate();
        if (!process.waitForFinished(patienceMs))
            process.kill();
    }
    bool waitFor(const QByteArray& text, int milliseconds = patienceMs)
    {
        return QTest::qWaitFor([&] {
            output += process.readAllStandardOutput();
            return output.contains(text);
        }, milliseconds);
    }
};


// An Xvfb of the given size; `display` is ":<n>" once it runs.
struct PrivateX {
    QProcess server;
    QString display;

    explicit PrivateX(const QString& size = QStringLiteral("1280x720x24"))
    {
        const QString xvfb = findTool("Xvfb");
        if (xvfb.isEmpty())
            return;
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp", "-noreset"});
        if (!server.waitForStarted(60000))
            return;
        QByteArray number;
        while (!number.contains('\n') && server.waitForReadyRead(patienceMs))
            number += server.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~PrivateX()
    {
        server.terminate();
        server.waitForFinished(60000);
    }
    QProcessEnvironment env() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), display);
        return e;
    }
};

// A PulseAudio daemon with the null sink "vesk_test" as its default, in private runtime and home
// folders. While it lives, this process's pulse clients (PULSE_SERVER) and pactl talk to it.
struct PrivatePulse {
    QTemporaryDir dir;
    QProcess daemon;
    bool running = false;

    // Not started at once (`startNow` false): the folders exist, the daemon comes with `start`.
    explicit PrivatePulse(bool startNow = true)
    {
        QDir().mkpath(runtime());
        QDir().mkpath(dir.path() + "/home");
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (startNow)
            start();
    }
    void start()
    {
        const QString program = findTool("pulseaudio");
        if (program.isEmpty() || findTool("pactl").isEmpty())
            return;
        daemon.setProcessEnvironment(env());
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "-L", "module-native-protocol-unix auth-anonymous=1",
                               "-L", "module-null-sink sink_name=vesk_test"});
        if (!daemon.waitForStarted(60000))
            return;
        running = QTest::qWaitFor([&] { return !pactl({"get-default-sink"}).isEmpty(); }, patienceMs);
        if (running)
            qputenv("PULSE_SERVER", QFile::encodeName(server()));
    }
    ~PrivatePulse()
    {
        qunsetenv("PULSE_SERVER");
        stop();
    }
    void stop()
    {
        daemon.terminate();
        daemon.waitForFinished(60000);
    }
    QString runtime() const { return dir.path() + "/run"; }
    QString server() const { return QStringLiteral("unix:") + runtime() + "/pulse/native"; }
    QProcessEnvironment env() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        e.insert(QStringLiteral("HOME"), dir.path() + "/home");
        e.remove(QStringLiteral("PULSE_SERVER"));
        return e;
    }
    QString pactl(const QStringList& args) const { return runTool(findTool("pactl"), args, env()).trimmed(); }
    // The default sink's volume in percent, as pactl prints it for the first channel.
    int volumePercent() const
    {
        const QString text = pactl({"get-sink-volume", "@DEFAULT_SINK@"});
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        const qsizetype percent = text.indexOf(QLatin1Char('%'), slash);
        return slash < 0 || percent < 0 ? -1 : text.mid(slash + 1, percent - slash - 1).trimmed().toInt();
    }
};

} // namespace vesk::test
