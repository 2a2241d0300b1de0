// The scenes at their own sample times, read from their descriptions, and their loop seams.
#include "ShowcaseTestSupport.h"

#include "vesk/music/VolumeGlyph.h"
#include "vesk/settings/guide/ShowcaseScenes.h"

#include <gtest/gtest.h>

namespace vesk::test::showcase_scenes_test {

using L = ShowcaseLayer;

// Draws the whole scene for one sample and reads the island from it, so times can be asked for in
// any order.
QSizeF islandSize(const QString& title, double t)
{
    return layerNamed(drawn(title, t), "island").frame.size();
}

double opacityOf(const QString& title, double t, const QString& layer)
{
    return layerNamed(drawn(title, t), layer).opacity;
}

void expectSize(const QSizeF& actual, double w, double h, double tol, const char* what)
{
    EXPECT_NEAR(actual.width(), w, tol) << what;
    EXPECT_NEAR(actual.height(), h, tol) << what;
}

TEST(ShowcaseOpenAndClose, ClickToOpenPressesOpensAndSettles)
{
    const QString item = QStringLiteral("Click to open");
    const L pressed = drawn(item, 0.65);
    // Compared exactly because the press holds flat values at these samples: 0.97 and 0.85 while
    // down, plain 1 once released.
    EXPECT_EQ(layerNamed(pressed, "island").scale, 0.97);
    EXPECT_EQ(layerNamed(pressed, "cursor").scale, 0.85);
    const L released = drawn(item, 0.78);
    EXPECT_EQ(layerNamed(released, "island").scale, 1);
    EXPECT_EQ(layerNamed(released, "cursor").scale, 1);
    // The island grows from 230 by 28 to 340 by 152. An opening progress of 1.0125 gives 230 + 110
    // * 1.0125 = 341.375 and 28 + 124 * 1.0125 = 153.55. Limiting the progress to 1 would lose
    // this overshoot.
    expectSize(islandSize(item, 1.125), 341.375, 153.55, 0.05, "overshoot, unclamped");
    expectSize(islandSize(item, 1.24), 340, 152, 1e-9, "settled");
    // The still frame sits at 0.42 of the loop: 1.428 in a 3.4 s loop, 1.764 in a 4.2 s one, and
    // 1.512 here for 3.6 s. Many sample times below are chosen this way.
    const L frozen = drawn(item, 1.512);
    EXPECT_NEAR(layerNamed(frozen, "expanded").opacity, 1, 1e-9);
    EXPECT_NEAR(layerNamed(frozen, "cursor").opacity, 0, 1e-9) << "the pointer has gone";
    EXPECT_TRUE(layerNamed(frozen, "expanded").find("progress")) << "the music detail";
    // The pointer glides from (150, 170) to (12, 12).
    EXPECT_EQ(layerNamed(drawn(item, 0.0), "cursor").offset, QPointF(150, 170));
    EXPECT_NEAR(layerNamed(drawn(item, 0.7), "cursor").offset.x(), 12, 1e-9);
}

TEST(ShowcaseOpenAndClose, KeyAndFingersScenes)
{
    EXPECT_EQ(layerNamed(drawn("Esc or click away", 0.62), "key").scale, 0.92);
    EXPECT_EQ(layerNamed(drawn("Esc or click away", 0.75), "key").scale, 1);
    // QColor equality has no tolerance for the caller to set, so the expected grey is built from
    // float channels in the same range.
    EXPECT_EQ(layerNamed(drawn("Esc or click away", 0.62), "key").fill, QColor::fromRgbF(0.32f, 0.32f, 0.32f));

    // The Reduce Motion frames: open; closed with no actor; closed with no actor.
    expectSize(islandSize("Swipe down to open", 1.428), 340, 152, 1e-6, "swipe down");
    expectSize(islandSize("Swipe up to close", 1.428), 230, 28, 1e-6, "swipe up");
    EXPECT_NEAR(opacityOf("Swipe up to close", 1.428, "fingers"), 0, 1e-9);
    expectSize(islandSize("Esc or click away", 1.512), 230, 28, 1e-6, "esc");
    EXPECT_NEAR(opacityOf("Esc or click away", 1.512, "key"), 0, 1e-9);
    // Fingers slide from under the notch (y 44) down to y 150.
    EXPECT_NEAR(layerNamed(drawn("Swipe down to open", 0.2), "fingers").offset.y(), 44, 1e-9);
    EXPECT_NEAR(layerNamed(drawn("Swipe down to open", 0.65), "fingers").offset.y(), 150, 1e-9);
}

TEST(ShowcaseOpenAndClose, QuietModeAndClickAPart)
{
    const L quiet = drawn("Quiet mode", 1.932);
    EXPECT_NEAR(layerNamed(quiet, "island").frame.width(), 150, 1e-6);
    EXPECT_NEAR(layerNamed(quiet, "quietPill").scale, 1, 1e-6) << "fully out";
    EXPECT_NEAR(layerNamed(quiet, "quietPill").opacity, 1, 1e-9);
    EXPECT_NEAR(layerNamed(quiet, "quietPill").offset.y(), 36, 1e-6) << "36 pt below the notch";
    // The two pills take turns: while the quiet one is fully out, the wake one has to be fully
    // gone.
    EXPECT_NEAR(layerNamed(quiet, "wakePill").opacity, 0, 1e-9);
    EXPECT_EQ(layerNamed(quiet, "quietPill").pill->title, QStringLiteral("Quiet"));

    const L part = drawn("Click a part", 1.596);
    expectSize(layerNamed(part, "island").frame.size(), 340, 140, 1e-6, "screenshot card");
    EXPECT_TRUE(layerNamed(part, "expanded").find("screenshotPicture"));
    EXPECT_NEAR(layerNamed(drawn("Click a part", 0.7), "cursor").offset.x(), 98, 1e-9);
}

TEST(ShowcaseMusicAndTimer, SkipDragArtAndTimer)
{
    // The two samples lie 20 ms apart around the switch. The colour flips in one step, so a blend
    // between orange and blue would fail.
    auto bar = [](double t) { return layerNamed(drawn("Swipe to skip", t), "bar").fill; };
    EXPECT_EQ(bar(0.66), Showcase::Palette::orange);
    EXPECT_EQ(bar(0.68), Showcase::Palette::blue) << "turns blue once the song change passes half way";
    const L skipped = drawn("Swipe to skip", 1.428);
    EXPECT_NEAR(layerNamed(skipped, "nextArt").opacity, 1, 1e-9);
    EXPECT_NEAR(layerNamed(skipped, "caption").opacity, 1, 1e-9);
    EXPECT_TRUE(layerNamed(skipped, "caption").texts().contains("Next song"));

    // The press holds strictly between 0.6 and 1.2, so both limits still give the released scale
    // of 1.
    for (double t : {0.6, 1.2})
        EXPECT_EQ(layerNamed(drawn("Drag the music out", t), "cursor").scale, 1) << t << ": the ends are excluded";
    EXPECT_EQ(layerNamed(drawn("Drag the music out", 0.9), "cursor").scale, 0.85);
    const L dragged = drawn("Drag the music out", 1.68);
    EXPECT_NEAR(layerNamed(dragged, "player").offset.x(), 40, 1e-9);
    EXPECT_NEAR(layerNamed(dragged, "player").offset.y(), 96, 1e-9);
    EXPECT_NEAR(layerNamed(dragged, "wings").opacity, 0, 1e-9);

    EXPECT_NEAR(opacityOf("Click the art", 1.428, "label"), 1, 1e-9) << "Opens Music";

    // The added minute is taken back later, 12:00 to 13:00 to 12:00, so the loop ends on the text
    // it began with.
    auto clock = [](double t) { return layerNamed(drawn("Swipe the timer", t), "clock").text; };
    EXPECT_EQ(clock(0.62), "12:00");
    EXPECT_EQ(clock(3.1), "12:00");
    EXPECT_EQ(clock(1.0), "13:00");
    EXPECT_NEAR(opacityOf("Swipe the timer", 1.428, "caption"), 1, 1e-9);
    EXPECT_TRUE(layerNamed(drawn("Swipe the timer", 1.0), "caption").texts().contains("+1 min"));
}

TEST(ShowcasePillsListsFiles, SwipesClearAndDrop)
{
    const L up = drawn("Swipe up on a pill", 1.26);
    // The pill grows from half size, so a progress of 0.984 gives 0.5 + 0.492 = 0.992.
    EXPECT_NEAR(layerNamed(up, "pill").scale, 0.5 + 0.5 * 0.984, 1e-3);
    EXPECT_NEAR(layerNamed(up, "fingers").offset.y(), 49, 0.1);

    const L down = drawn("Swipe down on a pill", 1.596);
    // The width runs from 150 to 340. A progress of 1.012 gives 150 + 190 * 1.012 = 342.28,
    // slightly past the open size.
    EXPECT_NEAR(layerNamed(down, "island").frame.width(), 150 + 190 * 1.012, 0.3);
    EXPECT_NEAR(layerNamed(down, "expanded").opacity, 1, 1e-9);

    EXPECT_NEAR(layerNamed(drawn("Swipe to clear", 1.512), "swipedRow").frame.height(), 6.7, 0.05);
    // The strip appears whole, with no fade, at a threshold somewhere between the swipes 0.01 and
    // 0.18. That is why both opacities are compared exactly.
    EXPECT_EQ(opacityOf("Swipe to clear", 0.91, "clearStrip"), 0) << "swipe 0.01";
    EXPECT_EQ(opacityOf("Swipe to clear", 0.95, "clearStrip"), 1) << "swipe 0.18";
    // A full swipe moves the row 170 to the left, so the unrounded 0.1764 puts it at about -30.
    EXPECT_NEAR(layerNamed(drawn("Swipe to clear", 0.95), "mailRow").offset.x(), -170 * 0.1764, 0.05);

    expectSize(islandSize("Drop files on it", 1.596), 283, 78, 0.5, "drop zones mid-close");
    EXPECT_GT(opacityOf("Drop files on it", 1.596, "tiles"), 0.9);
    // Sampling every millisecond finds the top of the bounce. The curve is flat near its peak, so
    // the steps miss very little of it.
    double peak = 0;
    for (double t = 1.75; t < 2.2; t += 0.001)
        peak = std::max(peak, layerNamed(drawn("Drop files on it", t), "badge").scale);
    // An upper limit of 1 would remove the bounce, while the lower one keeps the badge at exactly
    // 0 before it appears.
    EXPECT_NEAR(peak, 1.07, 0.005) << "clamped only below";
    EXPECT_EQ(layerNamed(drawn("Drop files on it", 0.3), "badge").scale, 0);
    EXPECT_TRUE(drawn("Drop files on it", 1.0).find("litTile"));
    // An unlit tile is left out of the layer tree instead of being drawn with zero opacity, so its
    // presence is what counts.
    EXPECT_FALSE(drawn("Drop files on it", 1.5).find("litTile"));

    // Where files cannot be sent on, the card keeps only "Keep", across the whole row.
    const auto tilesOf = [](const L& scene) { return layerNamed(scene, "tiles").children; };
    ASSERT_EQ(tilesOf(drawn("Drop files on it", 1.596)).size(), 2u);
    // Called directly, since looking the scene up by its title gives the version with two tiles.
    const auto keeping = tilesOf(ShowcaseScenes::dropFilesToKeep(1.596));
    // Asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(keeping.size(), 1u);
    EXPECT_EQ(keeping[0].frame.width(), 296);
    EXPECT_FALSE(keeping[0].texts().contains("AirDrop"));
}

TEST(ShowcaseMediaCallsMessages, FramesAtTheirSampleTimes)
{
    double peak = 0;
    for (double t = 0.25; t < 0.8; t += 0.001)
        peak = std::max(peak, layerNamed(drawn("Floating player", t), "player").scale);
    EXPECT_NEAR(peak, 1.0185, 5e-4) << "about 101.9 %";

    // This motion follows t itself and need not meet its start again, so the loop test leaves
    // "answer" out.
    EXPECT_NEAR(layerNamed(drawn("Calls", 1.512), "answer").scale, 1.021, 5e-4);
    // A small value is right here: the still frame catches the replies part way through a fade, at
    // 4.6 % opacity.
    EXPECT_NEAR(layerNamed(drawn("Messages and replies", 1.764), "replies").opacity, 0.046, 5e-4);

    const L playing = drawn("Now playing", 1.596);
    EXPECT_NEAR(layerNamed(playing, "pill").scale, 1, 1e-6);
    EXPECT_NEAR(layerNamed(playing, "island").frame.width(), 150, 1e-9);
    EXPECT_NEAR(layerNamed(playing, "wings").opacity, 0, 1e-9);
    EXPECT_EQ(layerNamed(playing, "pill").pill->ambient, Showcase::Palette::orange);

    for (const char* title : {"Web video", "Photos in messages", "Missed calls", "Battery"}) {
        EXPECT_NEAR(layerNamed(drawn(title, 1.428), "pill").scale, 1, 1e-9) << title;
        EXPECT_NEAR(layerNamed(drawn(title, 1.428), "pill").opacity, 1, 1e-9) << title;
    }
    EXPECT_EQ(layerNamed(drawn("Battery", 1.0), "pill").pill->lead, PillContent::Lead::battery(0.72, true, Tint::green));
}

TEST(ShowcaseToolsAndComputer, ClocksLevelsAndTheBell)
{
    // The clock counts 25 s down during the 2.1 s from 0.3 to 2.4, about 0.084 s for each shown
    // second, and drops fractions. At 1.764 the progress is 1.464 / 2.1 = 0.697, which leaves 25 *
    // 0.303 = 7.57 and reads 0:07. At 0.301 it has just left 25 and already reads 0:24.
    auto timer = [](double t) { return layerNamed(drawn("Timer", t), "clock").text; };
    EXPECT_EQ(timer(0.0), "0:25");
    EXPECT_EQ(timer(0.301), "0:24");
    EXPECT_EQ(timer(0.38), "0:24");
    EXPECT_EQ(timer(0.386), "0:23");
    EXPECT_EQ(timer(2.31), "0:01");
    EXPECT_EQ(timer(2.32), "0:00");
    EXPECT_EQ(timer(1.764), "0:07");
    // The ring fills with the same progress as the clock, so it is exactly full at 2.4.
    EXPECT_EQ(layerNamed(drawn("Timer", 2.4), "arc").level, 1);
    EXPECT_NEAR(layerNamed(drawn("Timer", 1.764), "arc").level, 0.697, 1e-3);

    // The text is 40 plus the whole seconds of t: 1.26 gives 0:41 and 2.5 gives 0:42.
    auto recording = [](double t) { return layerNamed(drawn("Screen recording", t), "clock").text; };
    EXPECT_EQ(recording(0.5), "0:40");
    EXPECT_EQ(recording(1.26), "0:41");
    EXPECT_EQ(recording(2.5), "0:42");
    EXPECT_NEAR(opacityOf("Screen recording", 0, "dot"), 0.55, 1e-9);

    auto volume = [](double t) { return layerNamed(drawn("Volume", t), "levelText").text; };
    EXPECT_EQ(volume(0.5), "35");
    EXPECT_EQ(volume(1.512), "80");
    const L silent = layerNamed(drawn("Volume", 2.3), "volumeGlyph");
    // The level may be a tiny remainder instead of zero, so the glyph is asked for with both the
    // level and the muted flag.
    EXPECT_LE(silent.level, 0.001);
    EXPECT_EQ(VolumeGlyph::symbolName(silent.level, silent.muted), "speaker.slash.fill");
    // This goes with the 80 read at the same time: 56 is 0.8 of 70.
    EXPECT_NEAR(layerNamed(drawn("Volume", 1.512), "levelFill").frame.width(), 56, 1e-6);

    // The swing lies between 0.9 and 1.5. Its rotation is exactly 0 at both ends, so the bell
    // starts and stops without a jump, and it rests outside them.
    for (double t : {0.9, 1.5, 0.5, 2.0})
        EXPECT_EQ(layerNamed(drawn("The bell tab", t), "bell").rotation, 0) << t;
    const L bell = drawn("The bell tab", 1.344);
    EXPECT_NEAR(layerNamed(bell, "bell").rotation, 2.5, 0.05);
    EXPECT_NEAR(layerNamed(bell, "badge").scale, 1, 1e-9);
    EXPECT_EQ(layerNamed(drawn("The bell tab", 0.2), "badge").scale, 0);

    const L copied = drawn("Clipboard", 1.344);
    EXPECT_NEAR(layerNamed(copied, "copied").opacity, 1, 1e-9);
    EXPECT_NEAR(layerNamed(copied, "key").opacity, 0, 1e-9);

    const L screens = drawn("Two screens", 1.512);
    // Both displays hold a layer named "island", so the display is found first and the island
    // inside it. A search from the root could return the wrong one.
    EXPECT_NEAR(layerNamed(layerNamed(screens, "Main display"), "island").frame.width(), 70, 1e-9);
    EXPECT_NEAR(layerNamed(layerNamed(screens, "Built-in"), "island").frame.width(), 44, 1e-9);
    EXPECT_NEAR(layerNamed(layerNamed(screens, "Main display"), "dot").opacity, 1, 1e-9);
}

// Every scene ends as it starts, but for the motions t drives itself and the seams the scenes
// name: the bell's badge, the timer's ring and clock, the recording's clock and dot, the volume.
TEST(ShowcaseLoops, EveryLoopClosesOnItself)
{
    const QSet<QString> tDriven{"spectrum", "progress", "answer"};
    const QSet<QString> seams{"badge", "clock", "timerRing", "dot", "volume"};
    // The seam names are skipped in these four scenes alone. Others use the same names, such as
    // the "clock" in "Swipe the timer" and the "badge" in "Drop files on it", and those still have
    // to close.
    const QSet<QString> withSeams{"The bell tab", "Timer", "Screen recording", "Volume"};
    int checked = 0;
    for (const auto* list : {&Showcase::gestureShelves(true), &Showcase::gestureShelves(false), &Showcase::abilityShelves()})
        for (const auto& shelf : *list)
            for (const auto& item : shelf.items) {
                QSet<QString> skip = tDriven;
                if (withSeams.contains(item.title))
                    skip += seams;
                const L start = item.scene.draw(0);
                // A wrapped time stays below the duration, so the last frame a card can show lies
                // just before it. Drawing at the duration itself would test a time outside the
                // loop.
                const L end = item.scene.draw(item.scene.duration - 1e-7);
                // An empty text means no difference. Otherwise the failure message carries the
                // description of what differs.
                EXPECT_EQ(describeDifference(start, end, skip), QString()) << item.title.toStdString();
                ++checked;
            }
    // Guards against lists that come back empty or short, which would let the loop pass unchecked.
    // The number must change with the lists, and an item in both gesture lists counts twice.
    EXPECT_EQ(checked, 32 + 14);
    // The seams themselves: the timer goes from a full ring at 0:00 back to 0:25.
    EXPECT_EQ(layerNamed(drawn("Timer", 4.2 - 1e-7), "clock").text, "0:00");
    // 40 plus the two whole seconds reached just before 3.0, where the next loop starts again at
    // 0:40.
    EXPECT_EQ(layerNamed(drawn("Screen recording", 3.0 - 1e-7), "clock").text, "0:42");
}

} // namespace vesk::test::showcase_scenes_test
