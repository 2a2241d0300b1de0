/*
 * Checks the island's motion helpers by comparing the LayerEffect values they return with worked
 * numbers. Pure poses are built and read directly. Time-driven ones hang on a ManualEngine, whose
 * clock a test sets through now or plays out with run(). Changes deferred to the next main-loop
 * turn need QCoreApplication::processEvents() before they show, so the order is trigger, turn,
 * run, then read.
 */
#include "island/IslandTestSupport.h"
#include "vesk/island/motion/ViewModifiers.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test::view_modifiers_test {

using namespace vesk;
using test::ManualEngine;

TEST(ViewModifiers, LayerEffectScalesAboutItsAnchorThenOffsets)
{
    LayerEffect e;
    e.anchor = topCentre;
    e.scaleX = e.scaleY = 0.5;
    e.dy = 10;
    const QTransform t = e.transform(QRectF(100, 0, 200, 40));
    EXPECT_EQ(t.map(QPointF(200, 0)), QPointF(200, 10)); // the top centre stays, then moves down
    // This corner lies (-100, 40) from the anchor (200, 0). Halved, that is (-50, 20), giving
    // (150, 20); dy is added unscaled and makes it (150, 30).
    EXPECT_EQ(t.map(QPointF(100, 40)), QPointF(150, 30));
}

TEST(ViewModifiers, AlarmShakePassesThroughItsKeyframesAndSettles)
{
    EXPECT_EQ(AlarmShake::offset(0.1), 0);
    // The offset is still 0 here, then swings to alternating sides at keyframes 0.16 s apart, and
    // is exactly 0 again by 1.13 s.
    EXPECT_NEAR(AlarmShake::offset(0.25), 0, 1e-9);
    EXPECT_NEAR(AlarmShake::offset(0.41), 3.5, 1e-9);
    EXPECT_NEAR(AlarmShake::offset(0.57), -3.5, 1e-9);
    EXPECT_NEAR(AlarmShake::offset(0.73), 2, 1e-9);
    EXPECT_NEAR(AlarmShake::offset(0.89), -1.5, 1e-9);
    EXPECT_EQ(AlarmShake::offset(1.13), 0);
    // A NaN time must give no offset, or it would spread into the layer's transform.
    EXPECT_EQ(AlarmShake::offset(std::nan("")), 0);

    ManualEngine m;
    AlarmShake shake(&m.engine);
    EXPECT_EQ(shake.effect().dx, 0); // not active: untouched
    shake.setActive(true);
    m.now = 0.41;
    EXPECT_NEAR(shake.effect().dx, 3.5, 1e-9);
    m.run();
    EXPECT_EQ(m.engine.movingCount(), 0u); // the engine rests once the track is over
    EXPECT_EQ(shake.effect().dx, 0);
    shake.setActive(false);
    // With the shake switched off, later clock times must not replay a keyframe.
    m.now = 10.41;
    EXPECT_EQ(shake.effect().dx, 0);
}

TEST(ViewModifiers, PillBeatPoses)
{
    struct Case {
        PillBeat beat;
        bool reduced;
        double scale, blur, offset;
    };
    // Offsets are the 32 passed to pose() plus a step per beat: -6, 8 or -24. Reduced motion uses
    // 32 + 8 = 40 for each beat and drops the blur, leaving only a slight scale change.
    const Case cases[] = {
        {PillBeat::emerging, false, 0.62, 0, 32 - 6},  {PillBeat::detached, false, 1, 0, 32 + 8},
        {PillBeat::returning, false, 0.4, 3, 32 - 24}, {PillBeat::emerging, true, 0.98, 0, 40},
        {PillBeat::detached, true, 1, 0, 40},          {PillBeat::returning, true, 0.98, 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.beat).toStdString() + (c.reduced ? " reduced" : ""));
        const LayerEffect e = PillBeatMotion::pose(c.beat, c.reduced, 32);
        EXPECT_DOUBLE_EQ(e.scaleX, c.scale);
        EXPECT_DOUBLE_EQ(e.blur, c.blur);
        EXPECT_DOUBLE_EQ(e.dy, c.offset);
        EXPECT_EQ(e.anchor, topCentre);
    }
    // The animation depends on the beat being entered, but reduced motion overrides that choice.
    EXPECT_EQ(PillBeatMotion::changeAnimation(PillBeat::returning, false), VeskMotion::settle);
    EXPECT_EQ(PillBeatMotion::changeAnimation(PillBeat::detached, false), VeskMotion::emerge);
    EXPECT_EQ(PillBeatMotion::changeAnimation(PillBeat::returning, true), VeskMotion::reduced);
}

TEST(ViewModifiers, PillBeatMotionStartsTuckedInAndSpringsOut)
{
    ManualEngine m;
    QObject context;
    PillBeatMotion motion(&m.engine);
    motion.appear(PillBeat::detached, false, &context);
    EXPECT_EQ(motion.displayed(), PillBeat::returning);
    LayerEffect e = motion.effect(32);
    EXPECT_DOUBLE_EQ(e.scaleX, 0.4);
    EXPECT_DOUBLE_EQ(e.blur, 3);
    EXPECT_DOUBLE_EQ(e.dy, 32 - 24);

    QCoreApplication::processEvents(); // one main-loop turn later it springs out
    // displayed() switches to the new beat on that turn, while the pose is compared only after
    // run() has let the spring finish, hence the tolerances.
    EXPECT_EQ(motion.displayed(), PillBeat::detached);
    m.run();
    e = motion.effect(32);
    EXPECT_NEAR(e.scaleX, 1, 1e-3);
    EXPECT_NEAR(e.dy, 40, 1e-2);

    // Reduced: the beat at once, never moving vertically.
    PillBeatMotion reduced(&m.engine);
    reduced.appear(PillBeat::emerging, true, &context);
    // No turn is processed after appear(), so the reduced pose has to be in place already.
    EXPECT_DOUBLE_EQ(reduced.effect(32).scaleX, 0.98);
    EXPECT_DOUBLE_EQ(reduced.effect(32).dy, 40);
    reduced.setBeat(PillBeat::detached, true);
    m.run();
    EXPECT_NEAR(reduced.effect(32).dy, 40, 1e-9);
}

TEST(ViewModifiers, BubbleSplitGrowWithSurfaceAndBubbleDrag)
{
    const LayerEffect start = BubbleSplit{0, 38}.effect();
    EXPECT_DOUBLE_EQ(start.scaleX, 0.35);
    EXPECT_DOUBLE_EQ(start.scaleY, 0.6);
    EXPECT_DOUBLE_EQ(start.dx, -38);
    EXPECT_DOUBLE_EQ(start.opacity, 0);
    EXPECT_EQ(start.anchor, leadingCentre);
    // Opacity is full by progress 0.4, well before the split ends.
    EXPECT_DOUBLE_EQ((BubbleSplit{0.4, 38}.effect().opacity), 1);
    EXPECT_EQ((BubbleSplit{1, 38}.effect().transform(QRectF(0, 0, 32, 32))), QTransform());

    // Both sides are at a tenth of full size, yet the scale stops at 0.25. The blur below follows
    // from the remaining 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ((GrowWithSurface{QSizeF(40, 30), QSizeF(400, 300), true}.scale()), 0.25);
    EXPECT_NEAR((GrowWithSurface{QSizeF(40, 30), QSizeF(400, 300), true}.effect().blur), 30 * std::pow(0.75, 0.6), 1e-9);
    // The false flag keeps the scale at 1 although the width is only half.
    EXPECT_DOUBLE_EQ((GrowWithSurface{QSizeF(200, 300), QSizeF(400, 300), false}.scale()), 1);
    // Neither a 1-point target width nor an infinite current width may enlarge the content or make
    // the scale non-finite.
    EXPECT_DOUBLE_EQ((GrowWithSurface{QSizeF(200, 300), QSizeF(1, 300), true}.scale()), 1);
    EXPECT_DOUBLE_EQ((GrowWithSurface{QSizeF(INFINITY, 300), QSizeF(400, 300), true}.scale()), 1);
    EXPECT_DOUBLE_EQ((GrowWithSurface{QSizeF(200, 150), QSizeF(400, 300), true}.scale()), 0.5);
    EXPECT_DOUBLE_EQ((GrowWithSurface{QSizeF(400, 300), QSizeF(400, 300), true}.effect().blur), 0);

    const LayerEffect full = BubbleDrag{1.7}.effect();
    EXPECT_DOUBLE_EQ(full.scaleX, 1.35);
    EXPECT_DOUBLE_EQ(full.scaleY, 0.88);
    EXPECT_DOUBLE_EQ(full.dx, -26);
    EXPECT_EQ(full.anchor, trailingCentre);
    // A negative drag distorts nothing and keeps only the anchor; NaN below gives the same -26 as
    // 1.7 did.
    EXPECT_EQ(BubbleDrag{-2}.effect(), LayerEffect{.anchor = trailingCentre});
    EXPECT_DOUBLE_EQ(BubbleDrag{std::nan("")}.effect().dx, -26);
}

TEST(ViewModifiers, RevealAfterAppearRevealsOnceOnTheNextTurn)
{
    QObject context;
    int reveals = 0;
    RevealAfterAppear reveal([&] { ++reveals; });
    EXPECT_FALSE(reveal.revealed());
    reveal.appeared(&context);
    // The second call falls in the same turn and must not queue another reveal.
    reveal.appeared(&context);
    EXPECT_FALSE(reveal.revealed());
    QCoreApplication::processEvents();
    EXPECT_TRUE(reveal.revealed());
    EXPECT_EQ(reveals, 1);

    // Gone before the turn: nothing runs.
    auto gone = std::make_unique<RevealAfterAppear>([&] { ++reveals; });
    gone->appeared(&context);
    // The context is still alive here, so the pending reveal has to be dropped because its owner
    // is gone.
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(reveals, 1);
}

} // namespace vesk::test::view_modifiers_test
