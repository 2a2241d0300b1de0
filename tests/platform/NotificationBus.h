#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {

// The path of a tool a real-component test needs. Missing: under CI=true the test fails, elsewhere
// it is skipped (the caller returns when the result is empty).
inline QString requireTool(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            ADD_FAILURE() << name.toStdString() << " is needed for this test";
        else
            GTEST_LOG_(WARNING) << "skipping: " << name.toStdString() << " not installed";
    }
    return path;
}

// A private session bus for one test, ended with it. (PrivateServices.h has a plainer one under
// the name PrivateBus; both can meet in one unity batch.)
struct NotificationBus {
    QProcess daemon;
    QString address;

    NotificationBus()
    {
        const QString program = requireTool(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        daemon.start(program, {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(30000))
            return;
        QByteArray line;
        while (!line.contains('\n') && daemon.waitForReadyRead(30000))
            line += daemon.readAllStandardOutput();
        address = QString::fromLatin1(line.trimmed());
    }
    ~NotificationBus()
    {
        daemon.terminate();
        daemon.waitForFinished(30000);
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

    Client(const NotificationBus& bus, const QString& program, const QStringList& arguments)
    {
        process.setProcessEnvironment(bus.environment());
        process.start(program, arguments);
        process.waitForStarted(30000);
    }
    ~Client()
    {
        process.terminate();
        if (!process.waitForFinished(30000))
            process.kill();
    }
    bool waitFor(const QByteArray& text, int milliseconds = 30000)
    {
        return QTest::qWaitFor([&] {
            output += process.readAllStandardOutput();
            return output.contains(text);
        }, milliseconds);
    }
};

} // namespace vesk::test
