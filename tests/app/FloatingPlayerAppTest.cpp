// The real app with mpv playing on its private bus: the music is plucked out of the island with
// the mouse and dragged back under the notch, where it docks.
#include "app/AppTestSupport.h"
#include "music/MusicTestSupport.h"
#include "platform/PlatformTestSupport.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace vesk::test::floating_player_app_test {

bool xdotool(const QString& display, const QStringList& arguments, QString* output = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    if (!p.waitForFinished(patienceMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The sizes of the app's visible windows, "408x144" and the like.
QStringList visibleWindowSizes(const QString& display)
{
    QString ids;
    xdotool(display, {"search", "--onlyvisible", "--name", "vesk island"}, &ids);
    QStringList sizes;
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString geometry;
        xdotool(display, {"getwindowgeometry", id}, &geometry);
        const auto m = QRegularExpression(R"(Geometry: (\d+x\d+))").match(geometry);
        if (m.hasMatch())
            sizes << m.captured(1);
    }
    return sizes;
}

TEST(FloatingPlayerApp, PluckedOutOfTheNotchAndDockedBack)
{
    const QString mpv = findTool("mpv");
    VESK_REQUIRE_TOOL(mpv, "mpv");
    VESK_REQUIRE(QFile::exists("/etc/mpv/scripts/mpris.so"), "mpv-mpris");
    VESK_REQUIRE_TOOL(QStandardPaths::findExecutable(QStringLiteral("xdotool")), "xdotool");
    AppRun run;
    VESK_REQUIRE(run.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");

    QFile song(run.path("song.wav"));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.write(taggedWav());
    song.close();
    QProcess player;
    player.setProcessEnvironment(run.environment());
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(mpv, {"--no-video", "--ao=null", "--loop=inf", "--no-terminal", song.fileName()});
    ASSERT_TRUE(player.waitForStarted(patienceMs));

    run.start();
    ASSERT_TRUE(run.waitFor("music:active")) << run.trace.constData();
    const QStringList geometry = run.linesWith("geometry display=");
    ASSERT_FALSE(geometry.isEmpty());
    const auto m = QRegularExpression(R"(notch=\{\{([-\d.]+), ([-\d.]+)\}, \{([\d.]+), ([\d.]+)\}\})").match(geometry.last());
    ASSERT_TRUE(m.hasMatch()) << geometry.last().toStdString();
    // The notch's centre in X's coordinates (y down from the top of the 800 high screen).
    const int x = qRound(m.captured(1).toDouble() + m.captured(3).toDouble() / 2);
    const int y = qRound(800 - (m.captured(2).toDouble() + m.captured(4).toDouble() / 2));
    const QString display = run.x.display;
    auto to = [&](int px, int py) {
        return xdotool(display, {"mousemove", "--sync", QString::number(px), QString::number(py)});
    };

    // Pull the island 150 points down: the music comes out into its own window.
    bool plucked = false;
    for (int attempt = 0; attempt < 5 && !plucked; ++attempt) {
        ASSERT_TRUE(to(x - 1, y) && to(x, y));
        ASSERT_TRUE(xdotool(display, {"mousedown", "1"}));
        for (int step = 1; step <= 10; ++step)
            ASSERT_TRUE(to(x, y + 15 * step));
        plucked = run.waitFor("music plucked out of the notch", 3000);
        if (!plucked)
            xdotool(display, {"mouseup", "1"});
    }
    ASSERT_TRUE(plucked) << run.trace.constData();
    QStringList sizes;
    EXPECT_TRUE(waitFor([&] { return (sizes = visibleWindowSizes(display)).contains("408x144"); }))
        << sizes.join(", ").toStdString();

    // Back under the notch and let go: it docks and the music returns to the island.
    for (int step = 9; step >= 0; --step)
        ASSERT_TRUE(to(x, y + 15 * step));
    ASSERT_TRUE(xdotool(display, {"mouseup", "1"}));
    EXPECT_TRUE(run.waitFor("floating player docking")) << run.trace.constData();
    EXPECT_TRUE(run.waitFor("music:active")) << run.trace.constData();
    EXPECT_TRUE(waitFor([&] { return !visibleWindowSizes(display).contains("408x144"); }));

    player.terminate();
    player.waitForFinished(patienceMs);
}

} // namespace vesk::test::floating_player_app_test
