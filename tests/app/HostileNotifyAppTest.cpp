// The running application's notification server against clients that send more than any
// notification needs, or name files that are no pictures: each call is answered and the server
// goes on answering the next.
#include "app/AppTestSupport.h"
#include "support/FifoReleaser.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test::hostile_notify_app_test {

namespace {

QByteArray serverInformation(const AppRun& run, const QString& gdbus)
{
    return run.bus.run(gdbus, {"call", "--session", "--timeout", QString::number(patienceMs / 1000), "--dest",
                               "org.freedesktop.Notifications", "--object-path", "/org/freedesktop/Notifications",
                               "--method", "org.freedesktop.Notifications.GetServerInformation"});
}

} // namespace

// One call of 64 MiB: refused with an error, and the bus connection goes on reading.
TEST(AppHostileNotify, AHugeCallIsRefusedAndTheServerKeepsAnswering)
{
    const QString gdbus = requireTool(QStringLiteral("gdbus"));
    const QString notifySend = requireTool(QStringLiteral("notify-send"));
    AppRun run;
    VESK_REQUIRE(!gdbus.isEmpty() && !notifySend.isEmpty() && run.servicesReady(),
                 "Xvfb, openbox, xdotool, ffmpeg, pulseaudio, dbus-daemon, gdbus and notify-send");
    run.start();
    ASSERT_EQ(run.linesWith(QStringLiteral("capability notificationsRead: experimental")).size(), 1) << run.trace.constData();

    for (int round = 0; round < 2; ++round) {
        const QByteArray huge = run.bus.run(fixtureProgram(QStringLiteral("huge_notify")), {"64"});
        EXPECT_EQ(huge, "error org.freedesktop.DBus.Error.LimitsExceeded\n");
        EXPECT_TRUE(serverInformation(run, gdbus).contains("'vesk'")) << run.trace.constData();
    }
    run.bus.run(notifySend, {"-a", "Chat", "Anna", "See you at 6"});
    EXPECT_TRUE(run.waitFor(QStringLiteral("notification banners: 1 new"))) << run.trace.constData();
}

// A picture path the server cannot open is not looked for under other names: a FIFO named like the
// picture with an extension would hold the server for good.
TEST(AppHostileNotify, APicturePathThatCannotBeOpenedHoldsNothing)
{
    const QString gdbus = requireTool(QStringLiteral("gdbus"));
    const QString notifySend = requireTool(QStringLiteral("notify-send"));
    AppRun run;
    VESK_REQUIRE(!gdbus.isEmpty() && !notifySend.isEmpty() && run.servicesReady(),
                 "Xvfb, openbox, xdotool, ffmpeg, pulseaudio, dbus-daemon, gdbus and notify-send");
    // Run as root, the app may open any file: it runs without that power, as a user's app would.
    if (::geteuid() == 0) {
        const QString setpriv = requireTool(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            return;
        run.launcher = {setpriv, "--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search"};
    }
    const QString photo = run.path(QStringLiteral("photo"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(photo, "PNG"));
    ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0), 0);
    const QByteArray fifo = QFile::encodeName(photo + QStringLiteral(".png"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0666), 0);
    run.start();
    ASSERT_EQ(run.linesWith(QStringLiteral("capability notificationsRead: experimental")).size(), 1) << run.trace.constData();

    FifoReleaser releaser(fifo);
    run.bus.run(notifySend, {"-a", "Chat", "-h", "string:image-path:" + photo, "Anna", "A photo"});
    EXPECT_TRUE(serverInformation(run, gdbus).contains("'vesk'")) << run.trace.constData();
    EXPECT_TRUE(run.waitFor(QStringLiteral("notification banners: 1 new"))) << run.trace.constData();
    EXPECT_FALSE(releaser.finish());
}

} // namespace vesk::test::hostile_notify_app_test
