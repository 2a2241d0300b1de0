// The real app with mpv playing on its private bus: on the music card plucked out of the island, and
// on the home panel's music tab a click on the island opens, the play/pause button pauses mpv and a
// drag on the seek line let go at its middle moves mpv there.
#include "app/AppTestSupport.h"
#include "music/MusicTestSupport.h"
#include "platform/PlatformTestSupport.h"
#include "vesk/home/views/Home.h"
#include "vesk/home/views/MusicTab.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <functional>

namespace vesk::test::music_card_app_test {

namespace {

// The simulated notch, centred at the top of the 1280 wide screen.
constexpr QPoint notch(640, 12);

struct RunningApp : AppRun {
    // A warp: the pointer moves there without a motion of its own.
    bool to(QPoint p) { return xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}); }

    // Pulls the music 150 points down out of the island and lets it go there: the card floats in
    // its own window. The press comes once the island shows the music at rest with the pointer
    // seen over it. Its top-left corner on the screen, or none.
    std::optional<QPoint> pluck()
    {
        if (!waitFor(QStringLiteral("island: at rest (compact-music-settled)")) || !moveAway() || !waitForPointer(false) || !moveTo(notch)
            || !waitForPointer(true) || !xdotool({"mousedown", "1"}))
            return std::nullopt;
        for (int step = 1; step <= 10; ++step)
            if (!to(notch + QPoint(0, 15 * step)))
                return std::nullopt;
        const bool plucked = waitFor(QStringLiteral("music plucked out of the notch"));
        xdotool({"mouseup", "1"});
        if (!plucked)
            return std::nullopt;
        // The window comes out near the island and follows the pointer to where it is let go; the
        // app traces that place (y up from the bottom of the 800 high screen) and the card's
        // growing in. Its place counts once the display server shows the window there.
        static const QRegularExpression placed(QStringLiteral(R"(floating player placed at (-?\d+),(-?\d+))"));
        QString line;
        test::waitFor([&] {
            line = linesWith(QStringLiteral("floating player placed at")).value(0);
            return !line.isEmpty();
        });
        const QRegularExpressionMatch m = placed.match(line);
        if (!m.hasMatch())
            return std::nullopt;
        const QPoint let(m.captured(1).toInt(), 800 - 144 - m.captured(2).toInt());
        if (!test::waitFor([&] { return !linesWith(QStringLiteral("floating player at full size")).isEmpty(); }))
            return std::nullopt;
        std::optional<QPoint> at;
        if (!test::waitFor([&] {
                at = floatingWindow();
                return at && std::abs(at->x() - let.x()) <= 1 && std::abs(at->y() - let.y()) <= 1;
            }))
            return std::nullopt;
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

    // Opens the home panel at its music tab with one click on the music's wing at `wing`, and waits
    // until it has come to rest at its size.
    bool openMusicTab(QPoint wing)
    {
        return waitFor(QStringLiteral("island: at rest (compact-music-settled)")) && clickAt(wing)
               && waitFor(QStringLiteral("presenter surface → home")) && waitFor(QStringLiteral("→ expanded"))
               && waitFor(QStringLiteral("island: expanded at rest"));
    }

    // One click on the play/pause button at `button`, in a window `click` reaches: mpv's play/pause
    // action goes out.
    bool clickPlayPause(QPoint button, const std::function<bool(QPoint)>& click)
    {
        return click(button) && waitFor(QStringLiteral("music action: playPause via mpv Media Player"));
    }

    // Presses the seek line `width` long from `left` a quarter along, drags to its middle and lets
    // go there: mpv's seek action goes out.
    bool seekToMiddle(QPoint left, int width)
    {
        const QPoint from = left + QPoint(width / 4, 0);
        if (!moveAway() || !moveTo(from) || !xdotool({"mousedown", "1"}))
            return false;
        // In steps, none onto where the pointer already is (such a move never ends).
        const QPoint middle = left + QPoint(width / 2, 0);
        for (int step = 1; step <= 3; ++step)
            if (!to(from + (middle - from) * step / 4))
                return false;
        return to(middle) && xdotool({"mouseup", "1"}) && waitFor(QStringLiteral("music action: seek via mpv Media Player"));
    }
};

// mpv playing a twenty second song (the seek line's middle is ten) on the app's bus until the
// test ends; `ready` tells whether it started.
struct Mpv {
    explicit Mpv(RunningApp& app)
        : a(app)
    {
        QFile song(a.path("song.wav"));
        if (!song.open(QIODevice::WriteOnly))
            return;
        song.write(taggedWav(20));
        song.close();
        player.setProcessEnvironment(a.environment());
        player.setStandardOutputFile(QProcess::nullDevice());
        player.start(findTool("mpv"), {"--no-video", "--ao=null", "--loop=inf", "--no-terminal", song.fileName()});
        ready = player.waitForStarted(patienceMs);
    }
    ~Mpv()
    {
        player.terminate();
        player.waitForFinished(patienceMs);
    }
    QString status() { return a.run("playerctl", {"-p", "mpv", "status"}).value_or(QString()); }
    // Waits until mpv's position is about ten; the last one read.
    double positionNearTen()
    {
        double position = -1;
        waitFor([&] {
            position = a.run("playerctl", {"-p", "mpv", "position"}).value_or("-1").toDouble();
            return std::abs(position - 10) < 1.5;
        });
        return position;
    }

    RunningApp& a;
    QProcess player;
    bool ready = false;
};

#define REQUIRE_MUSIC_TOOLS()                                                                                           \
    VESK_REQUIRE_TOOL(findTool("mpv"), "mpv");                                                                          \
    VESK_REQUIRE(QFile::exists("/etc/mpv/scripts/mpris.so"), "mpv-mpris");                                              \
    VESK_REQUIRE_TOOL(findTool("xdotool"), "xdotool");                                                                  \
    VESK_REQUIRE_TOOL(findTool("playerctl"), "playerctl")

// In the floating window (408 × 144) the card is 320 × 64 at (44, 40): its control sits 29 from
// the card's right end, its seek line runs 14 in from either end, 7 above its bottom.
constexpr QPoint control(44 + 320 - 29, 40 + 32);
constexpr int seekLeft = 44 + 14;
constexpr int seekWidth = 320 - 28;
constexpr int seekY = 40 + 64 - 7;

} // namespace

TEST(MusicCardApp, PlayPauseAndSeekOnTheFloatingCardReachThePlayer)
{
    REQUIRE_MUSIC_TOOLS();
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    Mpv mpv(a);
    ASSERT_TRUE(mpv.ready);

    a.start();
    ASSERT_TRUE(a.waitFor("music:active")) << a.trace.constData();
    const auto window = a.pluck();
    ASSERT_TRUE(window) << a.trace.constData();

    // Under the pointer the spectrum turns into the play/pause button; a click pauses mpv.
    ASSERT_TRUE(a.clickPlayPause(*window + control, [&](QPoint at) { return a.clickOn(at); })) << a.trace.constData();
    EXPECT_TRUE(waitFor([&] { return mpv.status() == "Paused"; })) << mpv.status().toStdString();

    ASSERT_TRUE(a.seekToMiddle(*window + QPoint(seekLeft, seekY), seekWidth)) << a.trace.constData();
    const double position = mpv.positionNearTen();
    EXPECT_NEAR(position, 10, 1.5);
    EXPECT_EQ(mpv.status(), "Paused") << "a seek leaves the player paused";
}

// A click on the music's wing opens the home panel at its music tab, whose transport and seek line
// reach mpv as the floating card's do.
TEST(MusicCardApp, PlayPauseAndSeekOnTheIslandsMusicTabReachThePlayer)
{
    REQUIRE_MUSIC_TOOLS();
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    Mpv mpv(a);
    ASSERT_TRUE(mpv.ready);

    a.start();
    ASSERT_TRUE(a.waitFor("music:active")) << a.trace.constData();

    // Laid out from the top centre of the panel: the music tab fills the panel's content area, its
    // transport and seek line centred across it.
    using HomeUI::Home;
    using HomeUI::MusicTab;
    // The artwork at the leading end of the music pill (164 wide on the floating island).
    const std::optional<QPoint> wing = a.surfacePointOnScreen({-60, 15});
    const std::optional<QPoint> playPause =
        a.surfacePointOnScreen({0, Home::contentTop + MusicTab::transportTop + MusicTab::transportHeight / 2});
    const double lineY = Home::contentTop + MusicTab::seekTop + 7; // the seek bar is 14 high
    const std::optional<QPoint> lineMiddle = a.surfacePointOnScreen({0, lineY});
    const std::optional<QPoint> lineStart = a.surfacePointOnScreen({-120, lineY}); // inside the line
    ASSERT_TRUE(wing && playPause && lineMiddle && lineStart) << a.trace.constData();

    ASSERT_TRUE(a.openMusicTab(*wing)) << a.trace.constData();
    ASSERT_TRUE(a.clickPlayPause(*playPause, [&](QPoint at) { return a.clickAt(at); })) << a.trace.constData();
    EXPECT_TRUE(waitFor([&] { return mpv.status() == "Paused"; })) << mpv.status().toStdString();

    ASSERT_TRUE(a.seekToMiddle(*lineStart, 2 * (lineMiddle->x() - lineStart->x()))) << a.trace.constData();
    EXPECT_TRUE(a.linesWith(QStringLiteral("island expanded → ")).isEmpty()) << "the tab stays open";
    const double position = mpv.positionNearTen();
    EXPECT_NEAR(position, 10, 1.5);
    EXPECT_EQ(mpv.status(), "Paused") << "a seek leaves the player paused";
}

// The music tab's volume button opens the volume popover as a window of its own on the screen
// (not drawn into the island, where its outline would cut it away), and a drag along its slider
// sets the null sink's volume.
TEST(MusicCardApp, TheVolumePopoverOpensAsItsOwnWindowAndADragSetsTheSinksVolume)
{
    REQUIRE_MUSIC_TOOLS();
    VESK_REQUIRE_TOOL(findTool("pactl"), "pactl");
    RunningApp a;
    VESK_REQUIRE(a.servicesReady(), "Xvfb, PulseAudio and dbus-daemon");
    Mpv mpv(a);
    ASSERT_TRUE(mpv.ready);
    const auto sinkPercent = [&]() -> int {
        static const QRegularExpression percent(QStringLiteral(R"(/\s*(\d+)%)"));
        const auto m = percent.match(a.run("pactl", {"get-sink-volume", "@DEFAULT_SINK@"}).value_or(QString()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    ASSERT_TRUE(a.run("pactl", {"set-sink-volume", "@DEFAULT_SINK@", "90%"}));

    a.start();
    ASSERT_TRUE(a.waitFor("music:active")) << a.trace.constData();
    using HomeUI::Home;
    using HomeUI::MusicTab;
    // The volume button ends the transport row at the tab's trailing edge: the home surface is 428
    // wide, its content kept clear of the 10 wide ears and inset by the tab's own side margin.
    const std::optional<QPoint> wing = a.surfacePointOnScreen({-60, 15});
    const std::optional<QPoint> button = a.surfacePointOnScreen(
        {428 / 2.0 - 10 - Home::contentSide - 20, Home::contentTop + MusicTab::transportTop + MusicTab::transportHeight / 2});
    ASSERT_TRUE(wing && button) << a.trace.constData();

    ASSERT_TRUE(a.openMusicTab(*wing)) << a.trace.constData();
    ASSERT_TRUE(a.clickAt(*button));
    std::optional<QRect> popover;
    waitFor([&] { return (popover = a.shownWindow(QStringLiteral("vesk volume"))).has_value(); });
    ASSERT_TRUE(popover) << "no volume popover was mapped\n" << a.trace.constData();
    EXPECT_GE(popover->top(), button->y()) << "it opens below its button";

    // The slider runs 140 wide from 38 in (the speaker and its spacing), along the middle.
    const int y = popover->top() + popover->height() / 2;
    const QPoint from(popover->left() + 38 + 130, y);
    const QPoint quarter(popover->left() + 38 + 6 + 32, y);
    ASSERT_TRUE(a.to(from) && a.xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(a.to(from + (quarter - from) * step / 4));
    ASSERT_TRUE(a.xdotool({"mouseup", "1"}));
    int percent = -1;
    EXPECT_TRUE(waitFor([&] { return (percent = sinkPercent()) >= 15 && percent <= 35; })) << percent;
}

} // namespace vesk::test::music_card_app_test
