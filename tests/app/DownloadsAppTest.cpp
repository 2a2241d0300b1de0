// The application binary following a download folder that user-dirs.dirs names, with shell writers
// making real partial files. What the app does is read from its trace.
#include "app/AppTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::downloads_app_test {

namespace {

struct RunningApp : AppRun {
    QString downloads() const { return path(QStringLiteral("Incoming")); }

    // The download folder as user-dirs.dirs names it, then the app.
    void start()
    {
        QDir().mkpath(path("config"));
        QDir().mkpath(downloads());
        QFile dirs(path("config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
        dirs.close();
        AppRun::start();
    }

    // A fixed script; file names reach it only as arguments.
    void shell(const char* script, const QStringList& args)
    {
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), QStringList{"-c", QString::fromLatin1(script), "writer"} + args);
        ASSERT_TRUE(sh.waitForStarted(patienceMs));
        ASSERT_TRUE(sh.waitForFinished(patienceMs));
        ASSERT_EQ(sh.exitCode(), 0);
    }
};

} // namespace

TEST(DownloadsApp, ADownloadShowsAsOneBatchAndLeaves)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, pulseaudio and dbus-daemon");
    a.start();
    const QString partial = a.downloads() + "/report.pdf.crdownload";
    a.shell("for i in 1 2 3 4; do printf 'chunk' >> \"$1\"; sleep 0.3; done; mv \"$1\" \"$2\"",
            {partial, a.downloads() + "/report.pdf"});
    EXPECT_TRUE(a.waitFor("event downloadProgress"));
    EXPECT_TRUE(a.waitFor("downloads:active"));
    EXPECT_TRUE(a.waitFor("event downloadFinished"));
    EXPECT_TRUE(a.waitFor("downloads:completed"));
    // The finished batch leaves 5 s later.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList lines = a.linesAfterMark("activities →");
            return !lines.isEmpty() && !lines.last().contains("downloads:");
        },
        patienceMs));

    // A partial deleted while an unrelated file appears was cancelled, not finished as that file.
    const QString movie = a.downloads() + "/movie.mkv.part";
    a.shell("dd if=/dev/zero of=\"$1\" bs=1024 count=8 2>/dev/null", {movie});
    ASSERT_TRUE(a.waitFor("downloads:active"));
    a.shell("printf 'notes' > \"$2\"; rm \"$1\"", {movie, a.downloads() + "/notes.txt"});
    EXPECT_TRUE(a.waitFor("event downloadCancelled"));
    QTest::qWait(2000); // a second decision about the same download would show here
    EXPECT_TRUE(a.linesAfterMark("event downloadFinished").isEmpty());
}

} // namespace vesk::test::downloads_app_test
