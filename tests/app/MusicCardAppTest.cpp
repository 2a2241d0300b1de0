// The real app with mpv playing on its private bus: on the music card plucked out of the island the
// play/pause button pauses mpv, and a drag on its seek line let go at the middle moves mpv there.
#include "app/AppTestSupport.h"
#include "music/MusicTestSupport.h"
#include "platform/PlatformTestSupport.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace vesk::test::music_card_app_test {

namespace {

struct RunningApp : AppRun {
    // Runs a tool on the app's display and bus; its standard output, or none when it failed.
    std::optional<QString> run(const char* tool, const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(findTool(tool), arguments);
        if (!p.waitForFinished(patienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    bool xdotool(const QStringList& arguments) { return run("xdotool", arguments).has_value(); }
    bool to(QPoint p) { return xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}); }

    // Pulls the music 150 points down out of the island and lets it go there: the card floats in
    // its own window. Its top-left corner on the screen, or none.
    std::optional<QPoint> pluck()
    {
        const QPoint notch(640, 12); // the simulated notch, centred at the top of the 1280 wide screen
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The pointer comes in from elsewhere: a move to where it already is never ends.
            if (!to({10, 700}) || !to(notch) || !xdotool({"mousedown", "1"}))
                return std::nullopt;
            for (int step = 1; step <= 10; ++step)
                if (!to(notch + QPoint(0, 15 * step)))
                    return std::nullopt;
            const bool plucked = waitFor(QStringLiteral("music plucked out of the notch"), 3000);
            xdotool({"mouseup", "1"});
            if (plucked)
                break;
        }
        std::optional<QPoint> at;
        test::waitFor([&] { return (at = floatingWindow()).has_value(); });
        return at;
    }

    // The floating player's window (408 × 144) while it shows.
    std::optional<QPoint> floatingWindow()
    {
        const QString ids = run("xdotool", {"search", "--onlyvisible", "--name", "vesk island"}).value_or(QString());
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString geometry = run("xdotool", {"getwindowgeometry", id}).value_or(QString());
            const auto m = QRegularExpression(R"(Position: (-?\d+),(-?\d+).*Geometry: 408x144)",
                                              QRegularExpression::DotMatchesEverythingOption)
                               .match(geometry);
            if (m.hasMatch())
                return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        }
        return std::nullopt;
    }
};

// In the floating window (408 × 144) the card is 320 × 64 at (44, 40): its control sits 29 from
// the card's right end, its seek line runs 14 in from either end, 7 above its bottom.
constexpr QPoint control(44 + 320 - 29, 40 + 32);
constexpr int seekLeft = 44 + 14;
constexpr int seekWidth = 320 - 28;
constexpr int seekY = 40 + 64 - 7;

} // namespace

TEST(MusicCardApp, PlayPauseAndSeekOnTheFloatingCardReachThePlayer)
{
    const QString mpv = findTool("mpv");
    VESK_REQUIRE_TOOL(mpv, "mpv");
    VESK_REQUIRE(QFile::exists("/etc/mpv/scripts/mpris.so"), "mpv-mpris");
    VESK_REQUIRE_TOOL(findTool("xdotool"), "xdotool");
    VESK_REQUIRE_TOOL(findTool("playerctl"), "playerctl");
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");

    // Twenty seconds, so the seek line's middle is ten.
    QFile song(a.path("song.wav"));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.write(taggedWav(20));
    song.close();
    QProcess player;
    player.setProcessEnvironment(a.environment());
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(mpv, {"--no-video", "--ao=null", "--loop=inf", "--no-terminal", song.fileName()});
    ASSERT_TRUE(player.waitForStarted(patienceMs));
    auto status = [&] { return a.run("playerctl", {"-p", "mpv", "status"}).value_or(QString()); };

    a.start();
    ASSERT_TRUE(a.waitFor("music:active")) << a.trace.constData();
    const std::optional<QPoint> window = a.pluck();
    ASSERT_TRUE(window) << a.trace.constData();

    // Under the pointer the spectrum turns into the play/pause button; a click pauses mpv. The card
    // may still settle where it was let go, so each try finds it again and waits longer.
    bool paused = false;
    for (int attempt = 1; attempt <= 5 && !paused; ++attempt) {
        const std::optional<QPoint> at = a.floatingWindow();
        ASSERT_TRUE(at) << a.trace.constData();
        ASSERT_TRUE(a.to({10, 700}) && a.to(*at + QPoint(200, 60)) && a.to(*at + control));
        QTest::qWait(500 * attempt); // the button grows in
        ASSERT_TRUE(a.xdotool({"click", "1"}));
        paused = a.waitFor("music action: playPause via ", 3000);
    }
    ASSERT_TRUE(paused) << a.trace.constData();
    EXPECT_TRUE(waitFor([&] { return status() == "Paused"; })) << status().toStdString();

    // Pressed on the seek line left of its middle, dragged to the middle and let go there.
    bool sought = false;
    for (int attempt = 1; attempt <= 3 && !sought; ++attempt) {
        const std::optional<QPoint> at = a.floatingWindow();
        ASSERT_TRUE(at) << a.trace.constData();
        const QPoint from = *at + QPoint(seekLeft + seekWidth / 4, seekY);
        ASSERT_TRUE(a.to({10, 700}) && a.to(from) && a.xdotool({"mousedown", "1"}));
        for (int step = 1; step <= 4; ++step)
            ASSERT_TRUE(a.to(from + QPoint(seekWidth / 16 * step, 0)));
        ASSERT_TRUE(a.to(*at + QPoint(seekLeft + seekWidth / 2, seekY)));
        ASSERT_TRUE(a.xdotool({"mouseup", "1"}));
        sought = a.waitFor("music action: seek via ", 3000);
    }
    ASSERT_TRUE(sought) << a.trace.constData();
    double position = -1;
    EXPECT_TRUE(waitFor([&] {
        position = a.run("playerctl", {"-p", "mpv", "position"}).value_or("-1").toDouble();
        return std::abs(position - 10) < 1.5;
    })) << position;
    EXPECT_EQ(status(), "Paused") << "a seek leaves the player paused";

    player.terminate();
    player.waitForFinished(patienceMs);
}

} // namespace vesk::test::music_card_app_test
