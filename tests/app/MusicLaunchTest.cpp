/*
 * Runs the built app as a separate process beside a real mpv, both on one private session bus and
 * with one temporary home. The test watches from outside: the app's trace on standard error shows
 * which music source it chose, and /proc shows whether its adapter is running. The order matters,
 * since the adapter must be seen alive before the app is told to quit, and mpv keeps playing until
 * after the adapter is gone.
 */
#include "music/MusicTestSupport.h"
#include "platform/PrivateServices.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vesk::test::MusicLaunchTest {

// Reads standard error until `needle` shows up (or the process ends, or patience runs out).
QByteArray waitForOutput(QProcess& process, QByteArray& err, const QByteArray& needle)
{
    // waitForReadyRead wakes for the current read channel only, which is standard output by
    // default.
    process.setReadChannel(QProcess::StandardError);
    const QDeadlineTimer deadline(patienceMs);
    // The output gathers in the caller's buffer, so text read by an earlier call counts too and
    // returns at once.
    while (!err.contains(needle) && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // The time left can drop to 0 after the loop's test, so the wait is held to at least 1 ms.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        err += process.readAllStandardError();
    }
    return err;
}

bool streamRuns(const QString& program)
{
    // Entries that are not processes have no cmdline, and a process may end during the scan; both
    // fail to open and are passed over.
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/" + entry + "/cmdline");
        // The kernel separates arguments with NUL bytes, so this matches the full program path
        // followed by "stream" as its first argument.
        if (file.open(QIODevice::ReadOnly) && file.readAll().startsWith(QFile::encodeName(program) + '\0' + "stream\0"))
            return true;
    }
    return false;
}

// The real app on a private session bus where mpv plays: the system source follows it, and the
// adapter goes with the app.
TEST(MusicLaunch, TheAppFollowsWhatMpvPlaysAndItsAdapterEndsWithIt)
{
    const QString mpv = findTool("mpv");
    VESK_REQUIRE_TOOL(mpv, "mpv");
    VESK_REQUIRE(QFile::exists("/etc/mpv/scripts/mpris.so"), "mpv-mpris");
    PrivateBus bus;
    VESK_REQUIRE(!bus.address.isEmpty(), "dbus-daemon");
    QTemporaryDir home;
    QProcessEnvironment env = bus.environment();
    env.remove("VESK_UNDER_TESTS");
    env.insert("VESK_TRACE", QString());
    env.insert("HOME", home.path());
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QFile song(home.filePath("song.wav"));
    QFile cover(home.filePath("cover.png"));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly) && cover.open(QIODevice::WriteOnly));
    song.write(taggedWav());
    cover.write(pngBytes());
    // Closing flushes the buffered bytes, so mpv finds a complete song.
    song.close();
    cover.close();
    QProcess player;
    player.setProcessEnvironment(env);
    player.setStandardOutputFile(QProcess::nullDevice());
    // Looping keeps the short song playing however long the app takes to start.
    player.start(mpv, {"--no-video", "--ao=null", "--loop=inf", "--no-terminal", song.fileName()});
    ASSERT_TRUE(player.waitForStarted(patienceMs));

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(veskBinaryDir() + "/vesk", {});
    ASSERT_TRUE(app.waitForStarted(patienceMs));
    QByteArray err;
    waitForOutput(app, err, "music source → SystemNowPlayingProvider mpv");
    EXPECT_TRUE(err.contains("now playing (system): stream started")) << err.constData();
    EXPECT_TRUE(err.contains("music source → SystemNowPlayingProvider mpv")) << err.constData();

    // The adapter runs from a copy under XDG_DATA_HOME, not from the build folder.
    const QString installed = home.filePath("data/vesk/vesk-nowplaying");
    // Without this check the one after the quit would also pass if no adapter had ever run.
    EXPECT_TRUE(streamRuns(installed));
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(patienceMs));
    EXPECT_EQ(app.exitCode(), 0);
    // Polled, because the adapter may outlast the app by a moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !streamRuns(installed); }, patienceMs));

    player.terminate();
    player.waitForFinished(patienceMs);
}

} // namespace vesk::test::MusicLaunchTest
