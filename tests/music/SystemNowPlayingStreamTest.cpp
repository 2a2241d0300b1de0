/*
 * Runs the system-wide music source against a real child process, a fake adapter that follows a
 * scripted list of steps, and checks how the stream starts, restarts, stops and fails, and how the
 * adapter is installed. A script is passed through the environment, so it must be set before the
 * stream that should follow it starts. Two kinds of time are in play: process exits happen in real
 * time and are waited for, while restart delays pass only when the test advances the rig's
 * scheduler. Trace lines written since a mark show what was noted.
 */
#include "music/MusicTestSupport.h"
#include "vesk/core/PreferenceKeys.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <csignal>

namespace vesk::test::SystemNowPlayingStreamTest {

// The fake adapter's steps for the next streams it starts.
struct Script {
    QTemporaryDir dir;
    // Gives each script a file of its own, so setting a new one never rewrites the file a running
    // adapter was given.
    int count = 0;

    void set(const QList<QByteArray>& steps)
    {
        const QString path = dir.filePath(QString::number(++count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QByteArray& step : steps)
            file.write(step + '\n');
        file.close();
        // Reaches only processes started from now on; one already running keeps the environment it
        // was given.
        qputenv("FAKE_NOWPLAYING_SCRIPT", QFile::encodeName(path));
    }
    // The environment belongs to the whole test program, so a script left behind would reach the
    // streams of later tests.
    ~Script() { qunsetenv("FAKE_NOWPLAYING_SCRIPT"); }
};

// Base64 keeps the newlines and quotes of a payload out of the script, which has one step a line.
QByteArray writeStep(const QByteArray& bytes) { return "write " + bytes.toBase64(); }

QStringList traces(quint64 since) { return traceLinesSince(since, QStringLiteral("now playing (system): ")); }

// Runs the event loop until the source has noticed the exit. The scheduler stands still meanwhile,
// so a due restart cannot slip in and hide it.
bool waitForExit(SystemSourceRig& rig)
{
    return QTest::qWaitFor([&] { return !rig.source.isStreaming(); }, patienceMs);
}

TEST(SystemNowPlayingStream, ExitsRestartAfterGrowingDelaysThenFail)
{
    SystemSourceRig rig;
    Script script;
    script.set({"exit 0"});
    const quint64 since = traceMark();
    rig.source.start();
    EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::running);
    for (int exit = 1; exit <= 5; ++exit) {
        ASSERT_TRUE(waitForExit(rig));
        // The delays are 2, 4, 6, 8 and 10 s. Each is tried 0.1 s before its end, where nothing
        // may run yet, and then at its end.
        rig.scheduler.advance(exit * 2.0 - 0.1);
        EXPECT_FALSE(rig.source.isStreaming()) << "restart " << exit << " came early";
        rig.scheduler.advance(0.1);
        EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::running);
        // The new process ends at once too, so it may or may not still be running here. The count
        // goes up at an exit and not at a restart, so it still equals the exits seen.
        EXPECT_TRUE(rig.source.isStreaming() || rig.source.restarts() == exit) << exit;
    }
    // The sixth exit finds the five restarts used up, so no further one is planned, however long
    // the wait. Six starts are the first one and those five.
    ASSERT_TRUE(waitForExit(rig));
    EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::failed);
    rig.scheduler.advance(60);
    EXPECT_FALSE(rig.source.isStreaming());
    const QStringList lines = traces(since);
    EXPECT_EQ(lines.count("now playing (system): stream started"), 6);
    EXPECT_EQ(lines.count("now playing (system): stream ended (0)"), 6);

    // Switched off and on: it runs again, and a quick exit fails at once.
    rig.source.stop();
    EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::off);
    // Switching off and on does not give the restarts back, which is why one more exit is enough
    // to fail.
    rig.source.start();
    EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::running);
    ASSERT_TRUE(waitForExit(rig));
    EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::failed);
}

TEST(SystemNowPlayingStream, APayloadBetweenExitsStartsTheCountAgainAndTheReadingIsCleared)
{
    SystemSourceRig rig;
    Script script;
    script.set({writeStep(payloadLine({{"title", "T"}})), "exit 3"});
    rig.source.start();
    ASSERT_TRUE(waitForExit(rig));
    // The payload sets the count to 0 and the exit after it makes it 1.
    EXPECT_EQ(rig.source.restarts(), 1);
    EXPECT_FALSE(rig.source.currentTrack()); // cleared by the exit
    rig.scheduler.advance(2);
    ASSERT_TRUE(waitForExit(rig));
    // Without the payload in the second run this would be 2, and the next delay 4 s instead of 2.
    EXPECT_EQ(rig.source.restarts(), 1);
}

TEST(SystemNowPlayingStream, StoppingCancelsAPendingRestart)
{
    SystemSourceRig rig;
    Script script;
    script.set({"exit 0"});
    rig.source.start();
    ASSERT_TRUE(waitForExit(rig));
    rig.source.stop(); // switched off while the restart waits
    // Well past the 2 s the first restart would have waited.
    rig.scheduler.advance(60);
    EXPECT_FALSE(rig.source.isStreaming());
    EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::off);
}

TEST(SystemNowPlayingStream, EachProcessStartsWithAnEmptyBuffer)
{
    SystemSourceRig rig;
    Script script;
    // The first stream dies in the middle of a line; its half must not prefix the next stream's line.
    script.set({writeStep("{\"payload\":{\"title\":\"Bro"), "exit 1"});
    rig.source.start();
    ASSERT_TRUE(waitForExit(rig));
    // Set before the clock moves, because the advance below starts the second process.
    script.set({writeStep(payloadLine({{"title", "Whole"}})), "hang"});
    rig.scheduler.advance(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.source.currentTrack().has_value(); }, patienceMs));
    EXPECT_EQ(rig.source.currentTrack()->title, "Whole");
    rig.source.stop();
}

TEST(SystemNowPlayingStream, StopEndsTheStreamWithoutRestartOrTrace)
{
    SystemSourceRig rig;
    Script script;
    const QString pidFile = script.dir.filePath(QStringLiteral("pid"));
    // The process id is written before the payload, so once the track shows up the file can be
    // read. "hang" keeps the adapter alive until it is stopped.
    script.set({"pid " + QFile::encodeName(pidFile), writeStep(payloadLine({{"title", "T"}})), "hang"});
    const quint64 since = traceMark();
    rig.source.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.source.currentTrack().has_value(); }, patienceMs));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read before stopping, while the adapter still runs. The wait further down sends it signal 0,
    // which delivers nothing and only tells whether the process exists.
    const pid_t pid = pid_t(file.readAll().toInt());
    rig.source.stop();
    EXPECT_FALSE(rig.source.currentTrack());
    EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::off);
    // The adapter goes away; nobody notes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid, 0) != 0; }, patienceMs));
    rig.scheduler.advance(60);
    EXPECT_FALSE(rig.source.isStreaming());
    // An end that was asked for is not traced; only the start is there.
    EXPECT_EQ(traces(since), QStringList{"now playing (system): stream started"});
}

TEST(SystemNowPlayingStream, ASignalDeathReportsTheSignal)
{
    SystemSourceRig rig;
    Script script;
    const QString pidFile = script.dir.filePath(QStringLiteral("pid"));
    script.set({"pid " + QFile::encodeName(pidFile), "hang"});
    const quint64 since = traceMark();
    rig.source.start();
    // The file exists a moment before its content does, so the size is checked as well. An empty
    // file would read as 0, and a kill to process 0 goes to the test's own process group.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile) && QFile(pidFile).size() > 0; }, patienceMs));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ::kill(pid_t(file.readAll().toInt()), SIGKILL);
    ASSERT_TRUE(waitForExit(rig));
    // For a process killed by a signal the number in brackets is the signal, here 9 for SIGKILL;
    // after a normal end it is the exit code.
    EXPECT_EQ(traces(since).constLast(), "now playing (system): stream ended (9)");
}

TEST(SystemNowPlayingStream, InstallingTheAdapter)
{
    Script script;
    script.set({"exit 0"});
    {
        // Off in the settings: nothing starts.
        SystemSourceRig rig;
        // Written before start(), which reads the setting. The adapter is not even copied to its
        // place then.
        rig.defaults->write(Pref::nowPlayingSystemWide, false);
        rig.source.start();
        EXPECT_FALSE(rig.source.isStreaming());
        EXPECT_FALSE(QFile::exists(rig.installed()));
    }
    {
        // No shipped copy and none installed: a missing adapter, no status, no trace.
        SystemSourceRig rig(QStringLiteral("/nonexistent/vesk-nowplaying"));
        const quint64 since = traceMark();
        rig.source.start();
        // A command needs the adapter as well, so with none to be found it must pass without an
        // effect or a trace.
        rig.source.play();
        EXPECT_FALSE(rig.source.isStreaming());
        EXPECT_EQ(rig.source.status().value(), SystemNowPlayingProvider::Status::off);
        EXPECT_TRUE(traces(since).isEmpty());
    }
    {
        // An unreadable shipped copy falls back on the installed one; a differing one replaces it.
        SystemSourceRig rig;
        rig.source.start();
        ASSERT_TRUE(waitForExit(rig));
        // Starting first puts the adapter in place and then runs that installed copy with the one
        // argument "stream", not the shipped file.
        EXPECT_EQ(rig.processes.requests, (QList<QStringList>{{rig.installed(), "stream"}}));
        QFile old(rig.installed());
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), [] {
            QFile shipped(fixtureProgram(QStringLiteral("fake_nowplaying_adapter")));
            shipped.open(QIODevice::ReadOnly);
            return shipped.readAll();
        }());
        // The first path is the shipped copy, the second the directory to install into. That
        // directory already holds the adapter put there by the run above.
        SystemNowPlayingProvider unreadable({QStringLiteral("/nonexistent"), QFileInfo(rig.installed()).path()}, rig.scheduler,
                                            rig.clock, nullptr, nullptr);
        EXPECT_EQ(unreadable.installAdapter(), rig.installed());

        // A different program plays the part of a newer shipped copy. The installed path stays the
        // same and only the content changes, so the bytes are compared.
        const QString other = rig.dir.filePath(QStringLiteral("other"));
        QFile::copy(fixtureProgram(QStringLiteral("fake_mpris_player")), other);
        SystemNowPlayingProvider replacing({other, QFileInfo(rig.installed()).path()}, rig.scheduler, rig.clock, nullptr,
                                           nullptr);
        EXPECT_EQ(replacing.installAdapter(), rig.installed());
        QFile now(rig.installed());
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        QFile expected(other);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(now.readAll(), expected.readAll());
    }
}

} // namespace vesk::test::SystemNowPlayingStreamTest
