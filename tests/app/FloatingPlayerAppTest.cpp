// The real app with mpv playing on its private bus: the music is plucked out of the island with
// the mouse and dragged back under the notch, where it docks.
#include "app/AppTestSupport.h"
#include "music/MusicTestSupport.h"
#include "platform/PlatformTestSupport.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace vesk::test::floating_player_app_test {

// The sizes of the app's visible windows, "408x144" and the like.
QStringList visibleWindowSizes(AppRun& run)
{
    QStringList sizes;
    for (const QString& id : run.run("xdotool", {"search", "--onlyvisible", "--name", "vesk island"})
                                 .value_or(QString())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = QRegularExpression(R"(Geometry: (\d+x\d+))").match(run.run("xdotool", {"getwindowgeometry", id}).value_or(QString()));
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
    AppRun run;
    VESK_REQUIRE(run.servicesReady(), "Xvfb, openbox, xdotool, PulseAudio and dbus-daemon");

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
    auto to = [&](int px, int py) {
        return run.xdotool({"mousemove", "--sync", QString::number(px), QString::number(py)});
    };

    // Pull the island 150 points down once it shows the music at rest, the pointer seen over it:
    // the music comes out into its own window.
    ASSERT_TRUE(run.waitFor("island: at rest (compact-music-settled)")) << run.trace.constData();
    ASSERT_TRUE(run.moveAway() && run.waitForPointer(false) && run.moveTo({x, y}) && run.waitForPointer(true)) << run.trace.constData();
    ASSERT_TRUE(run.xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 10; ++step)
        ASSERT_TRUE(to(x, y + 15 * step));
    ASSERT_TRUE(run.waitFor("music plucked out of the notch")) << run.trace.constData();
    QStringList sizes;
    EXPECT_TRUE(waitFor([&] { return (sizes = visibleWindowSizes(run)).contains("408x144"); }))
        << sizes.join(", ").toStdString();

    // Back under the notch and let go: it docks and the music returns to the island.
    for (int step = 9; step >= 0; --step)
        ASSERT_TRUE(to(x, y + 15 * step));
    ASSERT_TRUE(run.xdotool({"mouseup", "1"}));
    EXPECT_TRUE(run.waitFor("floating player docking")) << run.trace.constData();
    EXPECT_TRUE(run.waitFor("music:active")) << run.trace.constData();
    EXPECT_TRUE(waitFor([&] { return !visibleWindowSizes(run).contains("408x144"); }));

    player.terminate();
    player.waitForFinished(patienceMs);
}

} // namespace vesk::test::floating_player_app_test
