// The application binary launched over a clipboard history of about 200 MB (long texts and large
// pictures, in the store's own format): the history is read off the main thread, so the
// notification server answers and the island shows while it is still being read, and once read
// the whole history is there.
#include "app/AppTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::clipboard_history_launch_test {

namespace {

// The clock ticks the app's history reader ("vesk.clip-read") has spent so far; -1 without it.
qint64 readerTicks(qint64 pid)
{
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        QFile comm(task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "vesk.clip-read")
            continue;
        QFile stat(task + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        // After the name's closing parenthesis: state, then utime and stime as the 12th and 13th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    }
    return -1;
}

// Everything the app has written so far, what waits in the pipe included.
QByteArray traceNow(AppRun& run)
{
    while (run.app.waitForReadyRead(0)) {
    }
    run.trace += run.app.readAllStandardError();
    return run.trace;
}

} // namespace

TEST(AppClipboardHistoryLaunch, ABigHistoryHoldsUpNeitherTheNotificationServerNorTheIsland)
{
    const QString gdbus = requireTool(QStringLiteral("gdbus"));
    const QString xdotool = requireTool(QStringLiteral("xdotool"));
    AppRun run;
    VESK_REQUIRE(!gdbus.isEmpty() && !xdotool.isEmpty() && run.servicesReady(),
                 "Xvfb, openbox, xdotool, ffmpeg, pulseaudio, dbus-daemon and gdbus");
    QProcess writer;
    writer.start(fixtureProgram(QStringLiteral("clipboard_history")), {run.path(QStringLiteral("data/vesk/History")), "200"});
    ASSERT_TRUE(writer.waitForFinished(patienceMs) && writer.exitCode() == 0) << writer.readAllStandardError().constData();
    const auto counts = QRegularExpression(QStringLiteral(R"(^(\d+) current, (\d+) earlier)")).match(QString::fromUtf8(writer.readAllStandardOutput()));
    ASSERT_TRUE(counts.hasMatch());
    const QString restored = QStringLiteral("clipboard: restored %1 + %2 earlier").arg(counts.captured(1), counts.captured(2));

    // Asked from the moment the app says it launched, until the server answers.
    run.ready = QStringLiteral("launched app.vesk.mac");
    run.start();
    const QStringList ask{"call", "--session", "--timeout", QString::number(patienceMs / 1000), "--dest", "org.freedesktop.Notifications",
                          "--object-path", "/org/freedesktop/Notifications", "--method",
                          "org.freedesktop.Notifications.GetServerInformation"};
    QByteArray information;
    for (QDeadlineTimer deadline(patienceMs); !information.contains("'vesk'") && !deadline.hasExpired();)
        information = run.bus.run(gdbus, ask);
    ASSERT_TRUE(information.contains("'vesk'")) << traceNow(run).right(4000).constData();
    // The island's window is on the screen.
    QProcessEnvironment display = run.environment();
    const auto islandMapped = [&] {
        QProcess search;
        search.setProcessEnvironment(display);
        search.start(xdotool, {"search", "--onlyvisible", "--name", "vesk island"});
        return search.waitForFinished(patienceMs) && !search.readAllStandardOutput().trimmed().isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor(islandMapped, patienceMs));
    // Both happened before the history was read: no line of it was written yet.
    EXPECT_FALSE(traceNow(run).contains("clipboard: restored")) << "the launch waited for the history";

    // Once read, the whole history is there, and nothing of it was written over. A slow machine gets
    // as long as the reader keeps working; the wait gives up after a whole patience without progress.
    qint64 ticks = readerTicks(run.app.processId());
    QDeadlineTimer deadline(patienceMs);
    while (!run.waitFor(restored, 1000) && run.app.state() == QProcess::Running) {
        if (const qint64 now = readerTicks(run.app.processId()); now > ticks) {
            ticks = now;
            deadline.setRemainingTime(patienceMs);
        } else if (deadline.hasExpired()) {
            break;
        }
    }
    ASSERT_FALSE(run.linesWith(restored).isEmpty()) << traceNow(run).right(4000).constData();
    EXPECT_TRUE(run.linesWith(QStringLiteral("clipboard: the day's history")).isEmpty());
    EXPECT_TRUE(run.linesWith(QStringLiteral("store: couldn't write")).isEmpty());
}

} // namespace vesk::test::clipboard_history_launch_test
