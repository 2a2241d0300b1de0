/*
 * Drives the volume display and the timer, screenshot and recording views from hand-made state,
 * then checks their text, geometry, pixels and outgoing actions. An activity usually comes from a
 * controller function, gets its state set by the test and enters a view wrapped in an input
 * struct; later states go through update() on the same view, so in-place changes are covered too.
 * Time is manual: springs need the seconds variable raised and then engine.tick(), while clock
 * texts and timeouts need the manual clock or scheduler advanced. A null engine makes changes land
 * at once, which the pixel and geometry checks rely on. Thumbnail decoding is the exception and is
 * waited for in real time.
 */
#include "vesk/core/Clock.h"
#include "vesk/core/FileLocations.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/LiveRing.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ClockText.h"
#include "vesk/island/views/FileDragSource.h"
#include "vesk/music/ArtworkStore.h"
#include "vesk/music/ArtworkView.h"
#include "vesk/music/VolumeGlyph.h"
#include "vesk/system/ScreenshotActivityController.h"
#include "vesk/system/RecordingActivityController.h"
#include "vesk/system/TimerActivityController.h"
#include "vesk/system/views/RecordingUI.h"
#include "vesk/system/views/ScreenshotUI.h"
#include "vesk/system/views/NumericText.h"
#include "vesk/system/views/SymbolButton.h"
#include "vesk/system/views/SystemViews.h"
#include "vesk/system/views/TimerUI.h"
#include "vesk/system/views/VolumeHUD.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::system_views_test {

namespace {

using Case = ActivityState::Case;

// Paints the widget over black and leaves out the window background, because DrawChildren is the
// sole flag passed. Pixels the view does not paint therefore stay black and fail isBright().
QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined memory, so the fill has to come before the painting or
    // untouched pixels would be random.
    image.fill(Qt::black);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The three channels must each exceed 200, so a strong colour does not count. White at 80 percent
// opacity over black gives 204 and passes; at 78 percent it gives 199 and fails.
bool isBright(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }

// Takes the controller's activity but overrides its state, so a test can pick the phase of the
// display without running a controller.
Activity timerActivity(const TimerInfo& info, const QDateTime& now, ActivityState state = ActivityState::active)
{
    Activity a = TimerActivityController::timerActivity(info, now);
    a.state = state;
    return a;
}

// Passes the level on unclamped, which lets the tests feed in values below 0, above 1 and NaN.
HUDPresentation hud(float level, bool muted)
{
    return HUDPresentation{HUDPresentation::Kind::volume, level, muted, QStringLiteral("Speakers")};
}

// Widths in the tests build on this: a view is 185 plus two wings wide, for instance 185 + 2 * 134
// = 453 for the volume display.
const QSizeF notch(185, 32);

} // namespace

TEST(VolumeHUD, PercentLabelAndGlyph)
{
    // The rows pin down rounding and clamping: 0.504 is 50.4 and gives 50, 0.996 is 99.6 and gives
    // 100, 1.2 is held at 100, and NaN counts as 0. Muting wins over the level, so 0.7 muted shows
    // 0. Silence by level and by muting share title and symbol, but the accessibility label keeps
    // them apart.
    const struct {
        float level;
        bool muted;
        int percent;
        const char* label;
        const char* title;
        const char* symbol;
    } cases[] = {
        {0.5f, false, 50, "Volume 50 percent", "Volume", "speaker.wave.3.fill"},
        {0.504f, false, 50, "Volume 50 percent", "Volume", "speaker.wave.3.fill"},
        {0.996f, false, 100, "Volume 100 percent", "Volume", "speaker.wave.3.fill"},
        {1.2f, false, 100, "Volume 100 percent", "Volume", "speaker.wave.3.fill"},
        {0.7f, true, 0, "Volume muted", "Muted", "speaker.slash.fill"},
        {0.0f, false, 0, "Volume 0 percent", "Muted", "speaker.slash.fill"},
        {-0.2f, false, 0, "Volume 0 percent", "Muted", "speaker.slash.fill"},
        {std::numeric_limits<float>::quiet_NaN(), false, 0, "Volume 0 percent", "Muted", "speaker.slash.fill"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeHUD::volumePercent(c.level, c.muted), c.percent) << c.level;
        EXPECT_EQ(VolumeHUD::accessibilityLabel(hud(c.level, c.muted)), c.label) << c.level;
        VolumeHUD::Wings wings(SurfaceViewInput{IslandSurface::hud(hud(c.level, c.muted)), notch}, nullptr);
        EXPECT_EQ(wings.title(), c.title) << c.level;
        EXPECT_EQ(wings.percentText(), QString::number(c.percent)) << c.level;
        // The symbol is worked out from what the wings handed to their glyph, so this also checks
        // that the level and the mute flag arrive there in a usable form.
        EXPECT_EQ(VolumeGlyph::symbolName(wings.glyph()->level(), wings.glyph()->muted()), c.symbol) << c.level;
    }
    // The lit waves are separate from the symbol name: at 0.5 the name is still the three-wave
    // speaker, as the table shows, while two waves are lit.
    EXPECT_EQ(VolumeGlyph::litWaves(0.2, false), 1);
    EXPECT_EQ(VolumeGlyph::litWaves(0.5, false), 2);
    EXPECT_EQ(VolumeGlyph::litWaves(0.9, false), 3);
    EXPECT_EQ(VolumeGlyph::litWaves(0.9, true), 0);
}

TEST(VolumeHUD, TheBarFillsWithTheLevelAndFollowsPresses)
{
    VolumeHUD::Wings wings(SurfaceViewInput{IslandSurface::hud(hud(0.5f, false)), notch}, nullptr);
    // The size must be set before the geometry is read, because the right wing is computed from
    // the widget's size and the notch.
    wings.resize(int(notch.width()) + 2 * 134, 32);
    wings.show();
    const QImage half = render(wings);
    const QRectF bar = QRectF(wings.level()->geometry());
    EXPECT_EQ(bar.width(), 86);
    EXPECT_EQ(bar.left(), VolumeHUD::Wings::rightWing(QSizeF(wings.size()), notch).left() + 11);
    const int y = int(bar.center().y());
    // At level 0.5 the fill covers 43 of the bar's 86 pixels, so offset 20 lies inside it and
    // offset 66 lies on the track.
    EXPECT_TRUE(isBright(half.pixel(int(bar.left() + 20), y))) << "filled part";
    EXPECT_FALSE(isBright(half.pixel(int(bar.left() + 66), y))) << "track beyond the level";

    // A press updates the same display in place (no engine: the spring lands at once).
    wings.update(SurfaceViewInput{IslandSurface::hud(hud(0.5625f, false)), notch});
    // The bar keeps the exact level while the text rounds it: 0.5625 is 56.25 percent and reads
    // "56".
    EXPECT_NEAR(wings.level()->fraction(), 0.5625, 1e-6);
    EXPECT_EQ(wings.percentText(), "56");
    wings.update(SurfaceViewInput{IslandSurface::hud(hud(0.7f, true)), notch});
    // Muting empties the bar even though the level passed in is 0.7.
    EXPECT_EQ(wings.level()->fraction(), 0);
    EXPECT_FALSE(isBright(render(wings).pixel(int(bar.left() + 20), y))) << "muted: empty bar";
}

TEST(VolumeHUD, TheGlyphSpringsToANewLevel)
{
    double seconds = 0;
    // The engine reads `seconds` by reference, so raising the variable moves its time. It is
    // declared before the glyph that holds its address and so is destroyed after it.
    AnimationEngine engine([&] { return seconds; });
    VolumeGlyph glyph(&engine);
    glyph.setLevel(0.2, false);
    // 120 frames of a sixtieth make two seconds, long enough for the spring to come within the
    // tolerance below.
    for (int i = 0; i < 120; ++i) {
        seconds += 1.0 / 60;
        engine.tick();
    }
    EXPECT_NEAR(glyph.shownLevel(), 0.2, 1e-3);
    glyph.setLevel(0.9, false);
    seconds += 1.0 / 60;
    engine.tick();
    // One frame after the change the drawn level must lie strictly between the old and the new
    // one; a jump in either direction would fail here.
    EXPECT_GT(glyph.shownLevel(), 0.2);
    EXPECT_LT(glyph.shownLevel(), 0.9) << "on its way";
    for (int i = 0; i < 120; ++i) {
        seconds += 1.0 / 60;
        engine.tick();
    }
    EXPECT_NEAR(glyph.shownLevel(), 0.9, 1e-3);
    // level() is the target and matches exactly, while shownLevel() is the animated value and is
    // compared with a tolerance.
    EXPECT_EQ(glyph.level(), 0.9);
}

TEST(VolumeHUD, DigitsRollByPlaceInFixedCells)
{
    using G = NumericText::Glyph;
    const double c = 10;
    // A glyph is listed as character, x, vertical offset and opacity, with the outgoing digit
    // ahead of the incoming one in the same place. Places line up from the right: for "9" to "10"
    // at progress p the units sit at p * c and the tens at (p - 1) * c, so p = 0.5 and c = 10 give
    // 5 and -5. An unchanged digit yields a single, still glyph, and when the number shrinks the
    // vertical offsets swap sign.
    const struct {
        const char* from;
        const char* to;
        double progress;
        std::vector<G> glyphs;
    } cases[] = {
        {"50", "56", 0, {{'5', 0, 0, 1}, {'0', c, 0, 1}}},
        {"50", "56", 1, {{'5', 0, 0, 1}, {'6', c, 0, 1}}},
        // Growing: the old digit leaves upward, the new one rises from below.
        {"50", "56", 0.5, {{'5', 0, 0, 1}, {'0', c, -0.3, 0.5}, {'6', c, 0.3, 0.5}}},
        {"56", "50", 0.5, {{'5', 0, 0, 1}, {'6', c, 0.3, 0.5}, {'0', c, -0.3, 0.5}}},
        // A place gained: the units slide right by a cell while the tens fade in.
        {"9", "10", 0.5, {{'1', -0.5 * c, 0.3, 0.5}, {'9', 0.5 * c, -0.3, 0.5}, {'0', 0.5 * c, 0.3, 0.5}}},
        {"100", "99", 1, {{'9', 0, 0, 1}, {'9', c, 0, 1}}},
        // A spring's overshoot lands on the end values.
        {"5", "6", 1.02, {{'6', 0, 0, 1}}},
        {"5", "6", -0.01, {{'5', 0, 0, 1}}},
    };
    for (const auto& k : cases) {
        const auto got = NumericText::glyphs(QString::fromLatin1(k.from), QString::fromLatin1(k.to), k.progress, c);
        // The sizes have to match before the loop indexes both lists; the fatal assertion leaves
        // the test instead of reading past the shorter one.
        ASSERT_EQ(got.size(), k.glyphs.size()) << k.from << " → " << k.to << " at " << k.progress;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].ch, k.glyphs[i].ch) << k.from << " → " << k.to << " #" << i;
            EXPECT_NEAR(got[i].x, k.glyphs[i].x, 1e-9) << k.from << " → " << k.to << " #" << i;
            EXPECT_NEAR(got[i].dy, k.glyphs[i].dy, 1e-9) << k.from << " → " << k.to << " #" << i;
            EXPECT_NEAR(got[i].opacity, k.glyphs[i].opacity, 1e-9) << k.from << " → " << k.to << " #" << i;
        }
    }
    // Every digit gets the widest digit's cell, so "11" is as wide as "88".
    QFont font;
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const double cell = NumericText::digitCell(font);
    for (char d = '0'; d <= '9'; ++d)
        EXPECT_LE(metrics.horizontalAdvance(QChar::fromLatin1(d)), cell) << d;
    // Both strings have three digits and a colon, so equal cells make them equally wide although 1
    // is usually a narrow digit.
    EXPECT_EQ(NumericText::tabularWidth(font, "1:11"), NumericText::tabularWidth(font, "8:08"));
    // The colon's width cancels out in the subtraction, leaving exactly the cell of the additional
    // digit.
    EXPECT_NEAR(NumericText::tabularWidth(font, "10:00") - NumericText::tabularWidth(font, "9:00"), cell, 1e-9);
}

TEST(VolumeHUD, WingsSpringOnTheirOwnChangesAndSettle)
{
    double seconds = 0;
    AnimationEngine engine([&] { return seconds; });
    // Three frames are 0.05 s and catch an animation midway; 120 frames are two seconds and let it
    // settle.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            seconds += 1.0 / 60;
            engine.tick();
        }
    };
    VolumeHUD::Wings wings(SurfaceViewInput{IslandSurface::hud(hud(0.5f, false)), notch}, &engine);
    wings.resize(int(notch.width()) + 2 * 134, 32);
    // The engine must be idle after construction: a display that just appeared has no earlier
    // value to animate from.
    EXPECT_FALSE(engine.isTicking()) << "the first presentation shows at once";
    EXPECT_EQ(wings.percent().progress(), 1);

    // A press: the number rolls and the bar springs, the left wing stays still.
    wings.update(SurfaceViewInput{IslandSurface::hud(hud(0.5625f, false)), notch});
    run(3);
    // The value switches to its target at once; progress() tells how far the roll has come.
    EXPECT_EQ(wings.percent().value(), 56);
    EXPECT_GT(wings.percent().progress(), 0);
    EXPECT_LT(wings.percent().progress(), 1);
    EXPECT_GT(wings.level()->fraction(), 0.5);
    EXPECT_LT(wings.level()->fraction(), 0.5625);
    // The title and the speaker do not change between two audible levels, so their animations must
    // stay at rest while the right wing moves.
    EXPECT_EQ(wings.titleFade(), 1);
    EXPECT_FALSE(wings.glyph()->isSwapping());
    run(120);
    EXPECT_NEAR(wings.percent().progress(), 1, 1e-3);
    EXPECT_NEAR(wings.level()->fraction(), 0.5625, 1e-3);
    EXPECT_FALSE(engine.isTicking());

    // A level that keeps the percentage moves the bar at once.
    wings.update(SurfaceViewInput{IslandSurface::hud(hud(0.562f, false)), notch});
    EXPECT_NEAR(wings.level()->fraction(), 0.562, 1e-6);
    EXPECT_FALSE(wings.percent().isRolling());
    run(120);

    // Muting: "Volume" cross-fades into "Muted", the left wing dims, the speaker swaps and bounces,
    // and the number rolls to a dimmed 0.
    wings.update(SurfaceViewInput{IslandSurface::hud(hud(0.562f, true)), notch});
    // Measured after 0.05 s, so the fade, the dimming and the swap must all be under way at the
    // same time.
    run(3);
    EXPECT_EQ(wings.title(), "Muted");
    EXPECT_EQ(wings.previousTitle(), "Volume");
    EXPECT_GT(wings.titleFade(), 0);
    EXPECT_LT(wings.titleFade(), 1);
    EXPECT_GT(wings.audible(), 0);
    EXPECT_LT(wings.audible(), 1);
    EXPECT_LT(wings.percentBrightness(), 1);
    EXPECT_TRUE(wings.glyph()->isSwapping());
    EXPECT_GT(wings.glyph()->swap().drop, 0) << "bounces downward";
    EXPECT_LT(wings.glyph()->color().alphaF(), 1);
    // The glyph dims from full opacity towards 0.6 rather than to nothing, so midway its alpha
    // lies between the two.
    EXPECT_GT(wings.glyph()->color().alphaF(), 0.6);
    run(120);
    EXPECT_NEAR(wings.titleFade(), 1, 1e-3);
    EXPECT_NEAR(wings.audible(), 0, 1e-3);
    EXPECT_NEAR(wings.glyph()->color().alphaF(), 0.6, 1e-2);
    // A finished swap has to equal the default value, meaning no offset, squash or second symbol
    // is left over from the bounce.
    EXPECT_EQ(wings.glyph()->swap(), VolumeGlyph::Swap{});
    EXPECT_FALSE(engine.isTicking()) << "nothing runs once the wings settled";

    // Unmuted at level 0 the title turns "Muted" from "Volume" without `muted` changing: at once.
    wings.update(SurfaceViewInput{IslandSurface::hud(hud(0.3f, false)), notch});
    run(120);
    wings.update(SurfaceViewInput{IslandSurface::hud(hud(0.0f, false)), notch});
    EXPECT_EQ(wings.title(), "Muted");
    EXPECT_EQ(wings.titleFade(), 1);
    EXPECT_EQ(wings.audible(), 0);
}

TEST(VolumeHUD, TheSpeakerSwapsAndBouncesOnlyWhenItTurnsSilentOrAudible)
{
    // Times before the start and from bounceDuration on give the resting pose, so a caller may
    // pass an elapsed time outside the range.
    EXPECT_EQ(VolumeGlyph::swapAt(-0.1), VolumeGlyph::Swap{});
    EXPECT_EQ(VolumeGlyph::swapAt(VolumeGlyph::bounceDuration), VolumeGlyph::Swap{});
    const auto early = VolumeGlyph::swapAt(0.1);
    EXPECT_GT(early.outOpacity, 0);
    EXPECT_LT(early.inOpacity, 1);
    EXPECT_LT(early.inScale, 1);
    EXPECT_GT(early.drop, 0);
    EXPECT_LT(early.squash, 1);
    // By swapDuration the cross-fade is complete: the old symbol is gone and the new one fully
    // opaque.
    const auto swapped = VolumeGlyph::swapAt(VolumeGlyph::swapDuration);
    EXPECT_EQ(swapped.outOpacity, 0);
    EXPECT_EQ(swapped.inOpacity, 1);

    double seconds = 0;
    AnimationEngine engine([&] { return seconds; });
    VolumeGlyph glyph(&engine);
    glyph.resize(32, 22);
    glyph.setLevel(0.4, false);
    EXPECT_FALSE(glyph.isSwapping()) << "the first level shows at once";
    EXPECT_EQ(glyph.shownLevel(), 0.4);
    glyph.setLevel(0.8, false);
    EXPECT_FALSE(glyph.isSwapping()) << "still audible";
    // The level stays at 0.8 here; what starts the swap is the turn from audible to silent.
    glyph.setLevel(0.8, true);
    EXPECT_TRUE(glyph.isSwapping());
    seconds += 0.1;
    engine.tick();
    const QImage mid = render(glyph); // paints both symbols mid-swap without fault
    EXPECT_EQ(mid.size(), QSize(32, 22));
    seconds += VolumeGlyph::bounceDuration;
    engine.tick();
    engine.tick();
    EXPECT_FALSE(glyph.isSwapping());
    // The mute flag goes off but the level is below the threshold, so the speaker passes from
    // silent to silent and nothing swaps.
    glyph.setLevel(0.0005, false);
    EXPECT_FALSE(glyph.isSwapping()) << "a level of 0.001 or below is as silent as muted";
    glyph.setLevel(0.3, false);
    EXPECT_TRUE(glyph.isSwapping());
}

TEST(TimerUI, PillOfARunningAndOfAFinishedTimer)
{
    ManualClock clock;
    // A five-minute timer that ends five minutes from the manual clock's time, so it has its full
    // duration left.
    const TimerInfo info{QUuid::createUuid(), 300, clock.now().addSecs(300), std::nullopt, QStringLiteral("Tea")};
    Activity running = timerActivity(info, clock.now());
    PillContent pill = TimerUI::pillContent(running);
    EXPECT_EQ(pill.lead, PillContent::Lead::symbol(running.icon, Tint::amber));
    EXPECT_EQ(pill.ambient, TimerUI::timerYellow());
    EXPECT_FALSE(pill.trailing);
    EXPECT_FALSE(pill.leadWiggle);

    Activity done = running;
    done.state = ActivityState::completed;
    // The completion supplies title, subtitle, action id and symbol for the pill. The button's
    // name "Stop" comes from the view instead, though the action it sends is "dismiss".
    done.completion = ActivityCompletion{QStringLiteral("Timer complete"), QStringLiteral("Tea · 5 min"),
                                         QStringLiteral("dismiss"), QStringLiteral("stop.fill")};
    pill = TimerUI::pillContent(done);
    EXPECT_EQ(pill.lead, PillContent::Lead::symbol(QStringLiteral("alarm.fill"), Tint::amber));
    EXPECT_EQ(pill.title, "Timer complete");
    EXPECT_EQ(pill.subtitle, "Tea · 5 min");
    EXPECT_EQ(pill.trailing, (PillTrailingButton{QStringLiteral("stop.fill"), QStringLiteral("Stop")}));
    EXPECT_EQ(pill.trailingActionID, "dismiss");
    EXPECT_TRUE(pill.leadWiggle);
}

TEST(TimerUI, RunningClockTicksOnTheSecondAndButtonsSendTheirActions)
{
    ManualScheduler scheduler;
    ManualClock clock;
    // Ends 5.3 s ahead to check that the clock rounds up: 5.3 s left reads 0:06, and after 0.32 s
    // the remaining 4.98 s read 0:05.
    const TimerInfo info{QUuid::createUuid(), 300, clock.now().addMSecs(5300), std::nullopt, QStringLiteral("Tea")};
    QStringList sent;
    ActivityViewActions actions;
    actions.perform = [&](const QString& action, const QString& id) { sent << action + "@" + id; };
    TimerUI::Detail detail(ActivityViewInput{timerActivity(info, clock.now()), notch, 0, 0, false}, actions,
                           TimerUI::Environment{&scheduler, clock.clock(), nullptr});
    detail.resize(380, 200);
    detail.show();
    // The pointer is fetched once and used again after detail.update(), so the update has to keep
    // this widget alive instead of building a new one.
    TimerUI::Running* running = detail.running();
    EXPECT_EQ(running->clockText(), "0:06");
    EXPECT_EQ(running->subtitleText(), "TEA · 5 MIN");
    EXPECT_EQ(running->accessibleName(), "0:06, TEA · 5 MIN");
    // The clock moves before the scheduler, so that whatever the scheduler runs finds the new
    // time. In the opposite order a tick would be computed from the old one.
    clock.advance(0.3);
    scheduler.advance(0.3);
    EXPECT_EQ(running->clockText(), "0:06") << "just before 5 s remain";
    clock.advance(0.02);
    scheduler.advance(0.02);
    EXPECT_EQ(running->clockText(), "0:05");
    EXPECT_EQ(running->middleButton()->accessibleName(), "Pause");

    QTest::mouseClick(running->resetButton(), Qt::LeftButton);
    QTest::mouseClick(running->middleButton(), Qt::LeftButton);
    QTest::mouseClick(running->cancelButton(), Qt::LeftButton);
    // The buttons report an action together with the activity's id, and the list also fixes their
    // order. The cancel button sends "stop", not "cancel".
    EXPECT_EQ(sent, QStringList({"reset@timer", "pause@timer", "stop@timer"}));

    // Paused with 125 s left: the text stands still and the middle button resumes.
    TimerInfo paused = info;
    // A paused timer shows this stored remainder, 125 s as 2:05, instead of the distance to its
    // end time.
    paused.pausedRemaining = 125;
    detail.update(ActivityViewInput{timerActivity(paused, clock.now()), notch, 0, 0, false});
    EXPECT_EQ(running->clockText(), "2:05");
    // Ticking must stop during a pause, as the text has nothing to follow.
    EXPECT_FALSE(running->isTicking());
    EXPECT_EQ(running->middleButton()->accessibleName(), "Resume");
    EXPECT_EQ(running->middleButton()->look().symbol, "play.fill");
    sent.clear();
    QTest::mouseClick(running->middleButton(), Qt::LeftButton);
    // The middle button picks its action from the latest input: "pause" while running, "resume"
    // once the paused timer arrived.
    EXPECT_EQ(sent, QStringList({"resume@timer"}));
}

TEST(TimerUI, WingsShowTheRingOnlyOnceTheTimerSettled)
{
    ManualScheduler scheduler;
    ManualClock clock;
    const TimerInfo info{QUuid::createUuid(), 60, clock.now().addSecs(60), std::nullopt, std::nullopt};
    const TimerUI::Environment env{&scheduler, clock.clock(), nullptr};
    TimerUI::CompactWings wings(ActivityViewInput{timerActivity(info, clock.now(), ActivityState::visible), notch, 0, 0, false},
                                env);
    wings.resize(int(notch.width()) + 88, 32);
    wings.show();
    // isVisibleTo() asks about visibility relative to the wings, so the result does not depend on
    // a window really being on screen.
    EXPECT_FALSE(wings.ring()->isVisibleTo(&wings)) << "during the entrance the wing is empty";
    wings.update(ActivityViewInput{timerActivity(info, clock.now(), ActivityState::idle), notch, 0, 0, false});
    EXPECT_TRUE(wings.ring()->isVisibleTo(&wings));
    // The 18-pixel ring is centred vertically in the 32-pixel wing: (32 - 18) / 2 = 7.
    EXPECT_EQ(wings.ring()->geometry(), QRect(11, 7, 18, 18));

    Activity bare = timerActivity(info, clock.now());
    // Without the payload there is no timer data to follow, so the glyph falls back to a full ring
    // that stands still.
    bare.payload.reset();
    TimerUI::WingGlyph glyph(ActivityViewInput{bare, notch, 0, 0, false}, env);
    auto* still = qobject_cast<TimerUI::Ring*>(glyph.ring());
    ASSERT_TRUE(still) << "without a payload: a still ring";
    EXPECT_EQ(still->progress(), 1);
    glyph.update(ActivityViewInput{timerActivity(info, clock.now()), notch, 0, 0, false});
    // ring() is asked again because the update puts a widget of another type behind it; the
    // earlier pointer belongs to the still ring.
    EXPECT_TRUE(qobject_cast<LiveRing*>(glyph.ring()));
}

TEST(ScreenshotUI, VisibleActionsButtonWidthsAndWings)
{
    QTemporaryDir home;
    // Neither screenshot file is created. Whether "save" is offered depends on the folder in the
    // path: a file already on the Desktop has no use for it.
    const QString desktop = FileLocations::desktopDir() + QStringLiteral("/Screenshot 1.png");
    Activity elsewhere = ScreenshotActivityController::screenshotActivity(
        QUrl::fromLocalFile(home.filePath(QStringLiteral("Screenshot 1.png"))), QDateTime::currentDateTime());
    auto ids = [](const QList<ActivityActionItem>& items) {
        QStringList out;
        for (const auto& i : items)
            out << i.id;
        return out;
    };
    EXPECT_EQ(ids(ScreenshotUI::Detail::visibleActions(elsewhere)), QStringList({"copy", "save", "markup", "delete"}));
    Activity onDesktop = elsewhere;
    onDesktop.artwork = ActivityArtwork::file(QUrl::fromLocalFile(desktop));
    EXPECT_EQ(ids(ScreenshotUI::Detail::visibleActions(onDesktop)), QStringList({"copy", "markup", "delete"}));

    // The gaps of 8 are taken off first and the rest is divided: (376 - 3 * 8) / 4 = 88, (576 - 3
    // * 8) / 4 = 138 and (376 - 2 * 8) / 3 = 120.
    EXPECT_EQ(ScreenshotUI::Detail::buttonWidth(376, 4), 88);
    EXPECT_EQ(ScreenshotUI::Detail::buttonWidth(576, 4), 138);
    EXPECT_EQ(ScreenshotUI::Detail::buttonWidth(376, 3), 120);

    // The activity has a file in these three rows, so the state alone decides: the thumbnail and
    // its 44-pixel wing belong to the active state, the symbol and 45 pixels to arriving and
    // returning.
    for (auto [state, width, thumb] : {std::tuple{ActivityState(ActivityState::visible), 45.0, false},
                                       std::tuple{ActivityState(ActivityState::active), 44.0, true},
                                       std::tuple{ActivityState(ActivityState::returning), 45.0, false}}) {
        Activity a = elsewhere;
        a.state = state;
        EXPECT_EQ(ScreenshotUI::wingWidth(a), width);
        EXPECT_EQ(ScreenshotUI::showsThumbnail(a), thumb);
    }
    Activity noFile = elsewhere;
    noFile.artwork.reset();
    noFile.state = ActivityState::active;
    // The active state is not enough; without a file the symbol stays, and the pill has nothing to
    // drag.
    EXPECT_FALSE(ScreenshotUI::showsThumbnail(noFile));
    const PillContent pill = ScreenshotUI::pillContent(noFile);
    EXPECT_EQ(pill.lead, PillContent::Lead::symbol(QStringLiteral("camera.viewfinder"), Tint::neutral));
    EXPECT_FALSE(pill.dragURL);
    EXPECT_EQ(ScreenshotUI::pillContent(elsewhere).dragURL, elsewhere.artwork->fileURL());
}

TEST(ScreenshotUI, DetailCardPreviewButtonsAndTheCopiedConfirmation)
{
    ManualScheduler scheduler;
    // The scheduler lives on the stack while the store takes a shared pointer. The empty deleter
    // keeps the last reference from deleting a stack object, and the declaration order lets the
    // scheduler outlive the store.
    auto shared = std::shared_ptr<Scheduler>(&scheduler, [](Scheduler*) {});
    ArtworkStore store(shared);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Screenshot 1.png"));
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    // Stands in for the clipboard's copy counter: setting a new value tells the subscribed view
    // that a copy really happened.
    Published<quint64> copies{0};
    ScreenshotUI::Environment env{&scheduler, nullptr, &store,
                                  [&](std::function<void(quint64)> o) { return copies.subscribe(std::move(o)); }};
    QStringList performed;
    // Optional, so that "no level asked for" differs from a request for level 0.
    std::optional<int> askedLevel;
    bool closed = false;
    ActivityViewActions actions;
    actions.perform = [&](const QString& action, const QString& id) { performed << action + "@" + id; };
    actions.setDetailLevel = [&](const QString&, int level) { askedLevel = level; };
    actions.close = [&](const QString&) { closed = true; };
    Activity a = ScreenshotActivityController::screenshotActivity(QUrl::fromLocalFile(path), QDateTime::currentDateTime());
    a.state = ActivityState::active;

    ScreenshotUI::Detail detail(ActivityViewInput{a, notch, 0, 0, false}, actions, env);
    detail.resize(420, 300);
    detail.show();
    // The card is inset by 22 on both sides, 420 - 2 * 22 = 376. The preview ends at 44 + 190 =
    // 234 and the buttons follow 12 pixels lower, at 246.
    EXPECT_EQ(detail.previewRect(), QRectF(22, 44, 376, 190));
    ASSERT_EQ(detail.actionButtons().size(), 4u);
    EXPECT_EQ(detail.actionButtons()[0]->geometry(), QRect(22, 246, 88, 32));
    EXPECT_EQ(detail.actionButtons()[3]->look().fill.rgba(), qRgba(255, 69, 58, 230));
    // The close button sits 8 pixels inside the preview's top right corner, which gives x = 364
    // and y = 52.
    EXPECT_EQ(detail.closeButton()->geometry(), QRect(22 + 376 - 8 - 26, 44 + 8, 26, 26));
    EXPECT_EQ(detail.preview()->accessibleName(), "Enlarge screenshot");
    ASSERT_TRUE(detail.dragSource()->isVisibleTo(&detail));

    // A copy that did not reach the clipboard shows no confirmation; a real one does, for 1.8 s.
    QTest::mouseClick(detail.actionButtons()[0], Qt::LeftButton);
    EXPECT_EQ(performed, QStringList({"copy@screenshot"}));
    EXPECT_FALSE(detail.copied());
    // The confirmation needs both parts in this order: a click on Copy here, then a change of the
    // counter.
    copies.set(1);
    EXPECT_TRUE(detail.copied());
    EXPECT_EQ(detail.actionButtons()[0]->look().title, "Copied");
    EXPECT_EQ(detail.actionButtons()[0]->look().symbol, "checkmark");
    EXPECT_EQ(detail.actionButtons()[0]->look().foreground, QColor(48, 209, 88));
    // The two steps bracket the timeout of 1.8 s: 1.79 s is still inside it, 1.81 s is past it.
    scheduler.advance(1.79);
    EXPECT_TRUE(detail.copied());
    scheduler.advance(0.02);
    EXPECT_FALSE(detail.copied());
    EXPECT_EQ(detail.actionButtons()[0]->look().title, "Copy");
    // The first confirmation used up the click, so a further change of the counter has no request
    // to answer.
    copies.set(2); // someone else's copy, not asked for here
    EXPECT_FALSE(detail.copied());

    QTest::mouseClick(detail.closeButton(), Qt::LeftButton);
    EXPECT_TRUE(closed);

    // Level 1: the large preview, buttons spanning it.
    detail.update(ActivityViewInput{a, notch, 1, 0, false});
    detail.resize(620, 430);
    EXPECT_EQ(detail.previewRect().size(), QSizeF(576, 320));
    EXPECT_EQ(detail.actionButtons()[0]->width(), 138);
    EXPECT_EQ(detail.preview()->accessibleName(), "Shrink screenshot");

    // Without a file: the gradient, no drag source, and a tap asks for the other level.
    Activity bare = a;
    bare.artwork.reset();
    detail.update(ActivityViewInput{bare, notch, 0, 0, false});
    detail.resize(420, 300);
    EXPECT_FALSE(detail.dragSource()->isVisibleTo(&detail));
    const QImage image = render(detail);
    EXPECT_EQ(image.pixelColor(detail.previewRect().center().toPoint()).blue() > 120, true) << "accent gradient";
    QTest::mouseClick(&detail, Qt::LeftButton, {}, detail.previewRect().center().toPoint());
    // The view hands the wish out through setDetailLevel. From level 0 a tap asks for 1, and a new
    // level would come back in with the next input.
    EXPECT_EQ(askedLevel, 1);
}

// Once the file lies on the Desktop, Save leaves with a scale and a fade and the other three widen
// with the row spring.
TEST(ScreenshotUI, SaveLeavesTheRowWhichWidensWithTheSpring)
{
    ManualScheduler scheduler;
    double seconds = 0;
    AnimationEngine engine([&] { return seconds; });
    QTemporaryDir dir;
    Activity a = ScreenshotActivityController::screenshotActivity(
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("Screenshot 1.png"))), QDateTime::currentDateTime());
    a.state = ActivityState::active;
    // The actions are left empty, which is fine because this test clicks nothing. The engine is
    // passed in so that the row moves with the spring.
    ScreenshotUI::Detail detail(ActivityViewInput{a, notch, 0, 0, false}, {},
                                ScreenshotUI::Environment{&scheduler, &engine, nullptr, {}});
    detail.resize(420, 300);
    detail.show();
    ASSERT_EQ(detail.actionButtons().size(), 4u);
    // The order is copy, save, markup, delete. The pointer is kept to prove that markup moves from
    // index 2 to 1 without being replaced.
    SymbolButton* markup = detail.actionButtons()[2];
    EXPECT_EQ(markup->geometry().width(), 88);

    a.artwork = ActivityArtwork::file(QUrl::fromLocalFile(FileLocations::desktopDir() + QStringLiteral("/Screenshot 1.png")));
    detail.update(ActivityViewInput{a, notch, 0, 0, false});
    // The list drops Save as soon as the update arrives, before its leaving animation has run.
    ASSERT_EQ(detail.actionButtons().size(), 3u);
    EXPECT_EQ(detail.actionButtons()[1], markup) << "the same button moves";
    const auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            seconds += 1.0 / 60;
            engine.tick();
        }
    };
    step(4);
    EXPECT_GT(markup->width(), 88);
    EXPECT_LT(markup->width(), 120) << "on its way";
    step(120);
    // One button and one gap precede it: x = 22 + 120 + 8 = 150, with 120 as the width for three
    // buttons.
    EXPECT_EQ(markup->geometry(), QRect(22 + 120 + 8, 246, 120, 32));
    EXPECT_EQ(markup->presence(), 1);
    // findChildren() also finds hidden widgets, so hiding Save would not satisfy this; it must no
    // longer be a child.
    EXPECT_EQ(detail.findChildren<SymbolButton*>().size(), 3u + 1u) << "the three and the close button; Save is gone";
}

TEST(ScreenshotUI, TheWingShowsTheThumbnailOnceDecoded)
{
    ManualScheduler scheduler;
    auto shared = std::shared_ptr<Scheduler>(&scheduler, [](Scheduler*) {});
    ArtworkStore store(shared);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Screenshot 1.png"));
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 0));
    ASSERT_TRUE(picture.save(path));
    Activity a = ScreenshotActivityController::screenshotActivity(QUrl::fromLocalFile(path), QDateTime::currentDateTime());
    a.state = ActivityState::visible;
    ScreenshotUI::CompactWings wings(ActivityViewInput{a, notch, 0, 0, false}, ScreenshotUI::Environment{&scheduler, nullptr, &store, {}});
    wings.resize(int(notch.width()) + 90, 32);
    wings.show();
    EXPECT_FALSE(wings.glyph()->isThumbnail()) << "the camera symbol during the entrance";
    a.state = ActivityState::active;
    wings.update(ActivityViewInput{a, notch, 0, 0, false});
    // isThumbnail() turns true with the state, before the picture has been decoded, so the picture
    // needs its own wait.
    ASSERT_TRUE(wings.glyph()->isThumbnail());
    // The manual scheduler cannot hurry the decoding, so this runs the real event loop until the
    // image appears, for at most 60 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wings.glyph()->thumbnail()->shownImage().has_value(); }, 60000));
    const QImage image = render(wings);
    // The thumbnail's geometry is relative to the glyph, so its centre has to be mapped into the
    // wings before it can address a pixel of the render.
    const QPoint centre = wings.glyph()->mapTo(&wings, wings.glyph()->thumbnail()->geometry().center());
    EXPECT_GT(image.pixelColor(centre).green(), 150);
    EXPECT_LT(image.pixelColor(centre).red(), 80);
}

TEST(ScreenshotUI, TheCompactSymbolCrossFadesIntoTheThumbnail)
{
    ManualScheduler scheduler;
    auto shared = std::shared_ptr<Scheduler>(&scheduler, [](Scheduler*) {});
    ArtworkStore store(shared);
    double seconds = 0;
    AnimationEngine engine([&] { return seconds; });
    // The file does not exist on purpose: the cross-fade must follow the state change and not wait
    // for a decoded picture.
    Activity a = ScreenshotActivityController::screenshotActivity(QUrl::fromLocalFile(QStringLiteral("/nonexistent/Screenshot 1.png")),
                                                                  QDateTime::currentDateTime());
    a.state = ActivityState::visible;
    ScreenshotUI::CompactWings wings(ActivityViewInput{a, notch, 0, 0, false},
                                     ScreenshotUI::Environment{&scheduler, &engine, &store, {}});
    EXPECT_FALSE(wings.glyph()->thumbnail()->isVisibleTo(&wings));
    a.state = ActivityState::active;
    wings.update(ActivityViewInput{a, notch, 0, 0, false});
    for (int i = 0; i < 3; ++i) {
        seconds += 1.0 / 60;
        engine.tick();
    }
    // The opacity is sampled after 0.05 s, while the spring is still between symbol and thumbnail.
    const double midway = wings.glyph()->thumbnail()->opacity();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    EXPECT_TRUE(wings.glyph()->thumbnail()->isVisibleTo(&wings));
    for (int i = 0; i < 120; ++i) {
        seconds += 1.0 / 60;
        engine.tick();
    }
    EXPECT_NEAR(wings.glyph()->thumbnail()->opacity(), 1, 1e-3);
}

TEST(RecordingUI, PillOfARunningAndOfASavedRecording)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Start and current time are the same, so the recording begins with no time elapsed.
    Activity a = RecordingActivityController::recordingActivity(now, now);
    PillContent pill = RecordingUI::pillContent(a);
    EXPECT_EQ(pill.lead, PillContent::Lead::symbol(QStringLiteral("record.circle"), Tint::red));
    EXPECT_EQ(pill.title, "Screen recording");
    EXPECT_FALSE(pill.subtitle);
    EXPECT_FALSE(pill.trailing);
    // Setting the completion is enough to change the pill; the state is left as it was. Title,
    // subtitle, symbol and id come from here, the button's spoken name from the view.
    a.completion = ActivityCompletion{QStringLiteral("Recording saved"), QStringLiteral("Pictures"), QStringLiteral("open"),
                                      QStringLiteral("play.fill")};
    pill = RecordingUI::pillContent(a);
    EXPECT_EQ(pill.title, "Recording saved");
    EXPECT_EQ(pill.subtitle, "Pictures");
    EXPECT_EQ(pill.trailing, (PillTrailingButton{QStringLiteral("play.fill"), QStringLiteral("Open the recording")}));
    EXPECT_EQ(pill.trailingActionID, "open");

    ManualScheduler scheduler;
    // The clock is fixed at 65 s after the start, which makes the text 1:05 however long the test
    // takes.
    RecordingUI::CompactWings wings(ActivityViewInput{a, notch, 0, 0, false},
                                    RecordingUI::Environment{&scheduler, [now] { return now.addSecs(65); }, nullptr});
    wings.resize(int(notch.width()) + 98, 32);
    wings.show();
    EXPECT_EQ(wings.dot()->geometry(), QRect(10, 8, 16, 16));
    // The widget is 283 wide with 49 per wing, so the right wing starts at 234 and the clock 10
    // pixels further in, at 244.
    EXPECT_EQ(wings.clock()->geometry().left(), int(notch.width()) + 98 - 49 + 10);
    EXPECT_EQ(wings.clock()->currentText(), "1:05");
}

TEST(SystemViews, TheSetCoversTheSystemKindsAndTheVolumeDisplay)
{
    ManualScheduler scheduler;
    // The null members are acceptable here because the test only asks which factories are set and
    // calls none of them.
    const IslandViewSet set = SystemViews::viewSet(SystemViews::Context{&scheduler, systemClock(), nullptr, nullptr, {}});
    for (ActivityKind kind : {ActivityKind::screenshot, ActivityKind::timer, ActivityKind::recording}) {
        // The fatal check has to come first, since at() throws for a kind that is not in the map.
        ASSERT_TRUE(set.kinds.count(kind)) << int(kind);
        EXPECT_TRUE(set.kinds.at(kind).compactWings);
        EXPECT_TRUE(set.kinds.at(kind).pillContent);
    }
    // A detail view is required here for screenshots and timers; for recordings the test demands
    // just wings and a pill.
    EXPECT_TRUE(set.kinds.at(ActivityKind::screenshot).detailView);
    EXPECT_TRUE(set.kinds.at(ActivityKind::timer).detailView);
    EXPECT_TRUE(set.surfaces.volumeHUD);
    EXPECT_TRUE(set.compactParts.recordingDot);
}

} // namespace vesk::test::system_views_test
