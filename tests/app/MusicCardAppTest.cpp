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
    bool xdotool(const QStringList& arguments) { return run("xdotool", arguments).has_value(); }
    bool to(QPoint p) { return xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}); }

    // Pulls the music 150 points down out of the island and lets it go there: the card floats in
    // its own window. Its top-left corner on the screen, or none.
    std::optional<QPoint> pluck()
    {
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

    // Opens the home panel at its music tab with a click on the music's wing at `wing`, unless it
    // is open (`open`) and has not closed since. A click can come before the pill is laid out (it
    // passes through), or, while the panel still grows, count as one outside it (which closes it):
    // each try opens the tab again when it closed.
    bool openMusicTab(QPoint wing, bool& open)
    {
        if (open && linesAfterMark(QStringLiteral("island expanded → ")).isEmpty())
            return true;
        open = false;
        for (int attempt = 0; attempt < 10 && !open; ++attempt) {
            if (!to({10, 700}) || !to(wing) || !xdotool({"click", "1"}))
                return false;
            open = waitFor(QStringLiteral("presenter surface → home"), 3000);
        }
        return open && waitFor(QStringLiteral("→ expanded")) && waitFor(QStringLiteral("island: expanded at rest"));
    }

    // Clicks the play/pause button until mpv's play/pause action goes out; `where` finds it again on
    // each try, once its card has grown in.
    bool clickPlayPause(const std::function<std::optional<QPoint>()>& where)
    {
        for (int attempt = 1; attempt <= 5; ++attempt) {
            // The window can be between sizes for a moment (a card growing in): look until it shows.
            std::optional<QPoint> button;
            test::waitFor([&] { return (button = where()).has_value(); });
            if (!button || !to({10, 700}) || !to(*button + QPoint(0, 20)) || !to(*button))
                return false;
            if (!xdotool({"click", "1"}))
                return false;
            if (waitFor(QStringLiteral("music action: playPause via mpv Media Player"), 5000))
                return true;
        }
        return false;
    }

    // Presses the seek line `width` long from `left` a quarter along, drags to its middle and lets
    // go there, until mpv's seek action goes out.
    bool seekToMiddle(const std::function<std::optional<QPoint>()>& left, int width)
    {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const std::optional<QPoint> start = left();
            if (!start)
                return false;
            const QPoint from = *start + QPoint(width / 4, 0);
            if (!to({10, 700}) || !to(from) || !xdotool({"mousedown", "1"}))
                return false;
            // In steps, none onto where the pointer already is (such a move never ends).
            const QPoint middle = *start + QPoint(width / 2, 0);
            for (int step = 1; step <= 3; ++step)
                if (!to(from + (middle - from) * step / 4))
                    return false;
            if (!to(middle) || !xdotool({"mouseup", "1"}))
                return false;
            if (waitFor(QStringLiteral("music action: seek via mpv Media Player"), 5000))
                return true;
        }
        return false;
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
    ASSERT_TRUE(a.pluck()) << a.trace.constData();

    // Under the pointer the spectrum turns into the play/pause button; a click pauses mpv.
    const auto window = [&] { return a.floatingWindow(); };
    ASSERT_TRUE(a.clickPlayPause([&]() -> std::optional<QPoint> {
        if (const auto at = window())
            return *at + control;
        return std::nullopt;
    })) << a.trace.constData();
    EXPECT_TRUE(waitFor([&] { return mpv.status() == "Paused"; })) << mpv.status().toStdString();

    ASSERT_TRUE(a.seekToMiddle(
        [&]() -> std::optional<QPoint> {
            if (const auto at = window())
                return *at + QPoint(seekLeft, seekY);
            return std::nullopt;
        },
        seekWidth))
        << a.trace.constData();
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

    bool tabOpen = false;
    const auto openMusicTab = [&] { return a.openMusicTab(*wing, tabOpen); };
    const auto at = [&](QPoint p) { return openMusicTab() ? std::optional<QPoint>(p) : std::nullopt; };
    ASSERT_TRUE(a.clickPlayPause([&] { return at(*playPause); })) << a.trace.constData();
    EXPECT_TRUE(waitFor([&] { return mpv.status() == "Paused"; })) << mpv.status().toStdString();

    ASSERT_TRUE(a.seekToMiddle([&] { return at(*lineStart); }, 2 * (lineMiddle->x() - lineStart->x())))
        << a.trace.constData();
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

    bool tabOpen = false;
    std::optional<QRect> popover;
    for (int attempt = 0; attempt < 5 && !popover; ++attempt) {
        ASSERT_TRUE(a.openMusicTab(*wing, tabOpen)) << a.trace.constData();
        ASSERT_TRUE(a.to({10, 700}) && a.to(*button) && a.xdotool({"click", "1"}));
        waitFor([&] { return (popover = a.shownWindow(QStringLiteral("vesk volume"))).has_value(); }, 5000);
    }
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
