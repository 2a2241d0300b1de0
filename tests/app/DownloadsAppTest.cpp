// The application binary following a download folder that user-dirs.dirs names, with shell writers
// making real partial files. What the app does is read from its trace.
#include "platform/PrivateServices.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::downloads_app_test {

namespace {

struct RunningApp {
    PrivateX x{QStringLiteral("1280x800x24")};
    PrivatePulse pulse;
    PrivateBus bus;
    QTemporaryDir home;
    QProcess app;
    QByteArray trace;
    qsizetype mark = 0;

    bool servicesReady() const { return !x.display.isEmpty() && pulse.running && !bus.address.isEmpty(); }
    QString path(const QString& relative) const { return home.filePath(relative); }
    QString downloads() const { return path(QStringLiteral("Incoming")); }

    void start()
    {
        QDir().mkpath(path("run"));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(path("config"));
        QDir().mkpath(downloads());
        QFile dirs(path("config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
        dirs.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VESK_UNDER_TESTS"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("VESK_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("DISPLAY"), x.display);
        env.insert(QStringLiteral("PULSE_SERVER"), pulse.server());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        app.setProcessEnvironment(env);
        app.setReadChannel(QProcess::StandardError);
        app.start(QString::fromLocal8Bit(qgetenv("VESK_BINARY_DIR")) + QStringLiteral("/vesk"), {});
        ASSERT_TRUE(app.waitForStarted(patienceMs));
        ASSERT_TRUE(waitFor("presenter surface → resting")) << trace.constData();
    }

    ~RunningApp()
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(patienceMs))
                app.kill();
            app.waitForFinished(patienceMs);
        }
    }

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
    // Trace lines after the mark holding `needle`.
    QStringList linesAfterMark(const QString& needle)
    {
        trace += app.readAllStandardError();
        QStringList out;
        for (const QString& line : QString::fromUtf8(trace.mid(mark)).split(QLatin1Char('\n')))
            if (line.contains(needle))
                out << line;
        return out;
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
