// The tour's gesture demos: loop lengths, still phases, fixed sizes, glow, the mix between phases
// and the player's frames on the manual scheduler.
#include "support/TestSupport.h"

#include "vesk/core/Scheduler.h"
#include "vesk/onboarding/views/GestureDemoPlayer.h"

#include <gtest/gtest.h>

namespace vesk::test::gesture_demo_test {

namespace {

using GestureDemo::Kind;
using C = Kind::Case;

// Builds the phase chosen for standing still at the player's own sizes, which is also the scene
// the player shows under Reduce Motion.
ShowcaseLayer still(const Kind& kind)
{
    return GestureDemo::phase(kind, GestureDemo::stillPhase(kind), GestureDemoPlayer::demoSize, GestureDemoPlayer::notchSize);
}

// A missing name fails the test but still returns an empty layer, so the remaining checks can run.
// That layer is static to keep the reference valid. Otherwise the result points into the scene, so
// a temporary scene may be used only within the same expression.
const ShowcaseLayer& get(const ShowcaseLayer& scene, const char* name)
{
    const ShowcaseLayer* l = scene.find(QString::fromLatin1(name));
    EXPECT_NE(l, nullptr) << name;
    static const ShowcaseLayer none;
    return l ? *l : none;
}

TEST(GestureDemo, LoopsOfCurvesLastTheirNominalTimeSlowedDown)
{
    const struct {
        C kind;
        double seconds;
    } cases[] = {{C::swipeSideways, 3.871}, {C::dragOut, 4.839}, {C::dropFiles, 3.387}, {C::timer, 4.355}};
    for (const auto& c : cases)
        EXPECT_NEAR(GestureDemo::loopDuration(Kind::of(c.kind)), c.seconds, 0.001) << int(c.kind);
    // Spring phases last until the spring settles: finite, and longer than the spring's response.
    const double tease = GestureDemo::loopDuration(Kind::of(C::tease));
    EXPECT_TRUE(std::isfinite(tease));
    // Each sample has three phases of 0.42, 0.9 and 0.32, together 1.64, and six samples make 9.84
    // before dividing by the speed. The real loop must be longer because settling takes longer
    // than the response.
    EXPECT_GT(tease, 6 * (0.42 + 0.9 + 0.32) / GestureDemo::speed);
}

TEST(GestureDemo, TeaseWalksItsSixSamplesAndWrapsToTheFirst)
{
    const Kind tease = Kind::of(C::tease);
    // Six samples of three phases each.
    ASSERT_EQ(GestureDemo::phaseCount(tease), 18);
    const double loop = GestureDemo::loopDuration(tease);
    // Just before the end of the loop, phase 17 is being left and phase 0 entered. Just after it
    // the time wraps round, and the move is from 0 to 1 as at the very start.
    const auto last = GestureDemo::momentAt(tease, loop - 0.001);
    EXPECT_EQ(last.from, 17);
    EXPECT_EQ(last.to, 0);
    const auto first = GestureDemo::momentAt(tease, loop + 0.001);
    EXPECT_EQ(first.from, 0);
    EXPECT_EQ(first.to, 1);
    // Phase 3k carries sample k while hidden, so the label changes as the pill shrinks.
    const ShowcaseLayer p3 = GestureDemo::phase(tease, 3, GestureDemoPlayer::demoSize, GestureDemoPlayer::notchSize);
    EXPECT_TRUE(p3.texts().contains("Mum is calling"));
    // Phase 3 is 3k with k = 1: the second sample's text is already in place while the pill cannot
    // be seen.
    EXPECT_EQ(get(p3, "pill").opacity, 0);
}

// A still phase shows the result and not the movement: the click has opened the card and its
// pointer is gone, and the swipe down has brought the art back and hidden the moon.
TEST(GestureDemo, StillPhasesShowTheTeachingMoment)
{
    const ShowcaseLayer click = still(Kind::of(C::click));
    EXPECT_EQ(get(click, "notch").frame.size(), QSizeF(170, 74));
    EXPECT_EQ(get(click, "miniCard").opacity, 1);
    EXPECT_EQ(get(click, "pointer").opacity, 0);

    const ShowcaseLayer down = still(Kind::of(C::swipeDown));
    EXPECT_EQ(get(down, "notch").frame.size(), QSizeF(120, 20));
    EXPECT_EQ(get(down, "art").opacity, 1);
    EXPECT_EQ(get(down, "moon").opacity, 0);
    EXPECT_EQ(get(down, "caption").text, "Back");
    EXPECT_DOUBLE_EQ(get(down, "caption").opacity, 0.8);

    const ShowcaseLayer tease = still(Kind::of(C::tease));
    EXPECT_TRUE(tease.texts().contains("Now playing"));
    EXPECT_EQ(get(tease, "pill").opacity, 1);
    EXPECT_EQ(get(tease, "pill").offset, QPointF(0, 30));
}

TEST(GestureDemo, FixedSizesIgnoreTheNotchAndOnlyDroppingGlows)
{
    const QSizeF size = GestureDemoPlayer::demoSize;
    const QSizeF notch = GestureDemoPlayer::notchSize;
    // Only the last entry follows the notch size passed in: a swipe up starts at its own 170 by 70
    // and ends at the real notch. The other sizes are fixed by the demo.
    const struct {
        C kind;
        int phase;
        QSizeF expected;
    } cases[] = {{C::swipeSideways, 0, {120, 20}}, {C::timer, 0, {120, 20}},  {C::dragOut, 2, {110, 18}},
                 {C::click, 2, {170, 74}},         {C::swipeUp, 0, {170, 70}}, {C::swipeUp, 2, notch}};
    for (const auto& c : cases)
        EXPECT_EQ(get(GestureDemo::phase(Kind::of(c.kind), c.phase, size, notch), "notch").frame.size(), c.expected)
            << int(c.kind) << " phase " << c.phase;

    // Walks the kinds by number and relies on the pill being 0 and tease being last. The pill is
    // built separately because it needs a symbol, a colour and a text.
    for (int k = 0; k <= int(C::tease); ++k) {
        const Kind kind = k == 0 ? Kind::pill("bell.fill", Qt::red, "Hi") : Kind::of(C(k));
        for (int p = 0; p < GestureDemo::phaseCount(kind); ++p) {
            const ShowcaseLayer scene = GestureDemo::phase(kind, p, size, notch);
            const auto& glow = get(scene, "notch").shadow;
            // A shadow that is absent and one with a fully clear colour both count as no glow.
            const bool glows = glow && glow->color.alpha() > 0;
            EXPECT_EQ(glows, kind.which == C::dropFiles && p == 1) << k << " phase " << p;
        }
    }
    // Two pills that differ only in colour are different kinds, so equality has to cover the
    // arguments as well as the case.
    EXPECT_NE(Kind::pill("bell.fill", Qt::red, "Hi"), Kind::pill("bell.fill", Qt::blue, "Hi"));
    EXPECT_EQ(Kind::named("swipeUp"), Kind::of(C::swipeUp));
    // A name alone cannot supply the pill's symbol, colour and text, so the lookup comes back
    // empty.
    EXPECT_FALSE(Kind::named("pill"));
}

TEST(GestureDemo, EnteringAPhaseMovesEveryNumberBetweenTheTwo)
{
    const Kind swipe = Kind::of(C::swipeSideways);
    // A loop begins by moving from phase 0 into phase 1, so this duration also counts from time
    // zero.
    const double enter = GestureDemo::enteringDuration(swipe, 1);
    EXPECT_NEAR(enter, 0.6 / GestureDemo::speed, 1e-9);
    // Half way through the ease in-out the fingers have slid half way from 40 to -40.
    const ShowcaseLayer half = GestureDemo::frame(swipe, enter / 2, GestureDemoPlayer::demoSize, GestureDemoPlayer::notchSize);
    // The ease is symmetric, so half the time is half the way: 40 + 0.5 * (-80) = 0.
    EXPECT_NEAR(get(half, "fingers").offset.x(), 0, 1e-6);
    // A spring phase ends on its target.
    const Kind click = Kind::of(C::click);
    const double toOpen = GestureDemo::enteringDuration(click, 1) + GestureDemo::enteringDuration(click, 2);
    // Read just before the second move ends, because at the end itself the next phase would begin.
    // The tolerance of 0.5 allows for what the spring still has to settle.
    const ShowcaseLayer open = GestureDemo::frame(click, toOpen - 1e-6, GestureDemoPlayer::demoSize, GestureDemoPlayer::notchSize);
    EXPECT_NEAR(get(open, "notch").frame.width(), 170, 0.5);
    // Differently shaped trees are not blended.
    const ShowcaseLayer a = ShowcaseLayer::group(QRectF(0, 0, 10, 10));
    const ShowcaseLayer b = ShowcaseLayer::group(QRectF(0, 0, 20, 20), {ShowcaseLayer::group({})});
    // One group has a child and the other has none, so there is nothing to pair it with. The
    // target is returned whole, even at 0.5.
    EXPECT_EQ(GestureDemo::mix(a, b, 0.5), b);
}

TEST(GestureDemo, PlayerSchedulesFramesOnlyWhilePlayingAndNotReduced)
{
    ManualScheduler scheduler;
    bool reduce = false;
    // The player's clock is the scheduler's own time, so advancing it moves the frames and the
    // animation together.
    GestureDemoPlayer player(Kind::of(C::swipeSideways), scheduler, [&] { return scheduler.now(); }, [&] { return reduce; });
    int frames = 0;
    player.onFrame = [&] { ++frames; };
    EXPECT_FALSE(player.isPlaying());
    player.start();
    scheduler.advance(1.0);
    // Sixty frames a second, with one to spare for where rounding puts the last one.
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(player.scene(), GestureDemo::frame(player.kind(), 1.0, GestureDemoPlayer::demoSize, GestureDemoPlayer::notchSize));

    player.stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "nothing runs once stopped";
    scheduler.advance(1.0);
    // The count still stands near 60 after a second more, so no frame came after the stop.
    EXPECT_NEAR(frames, 60, 1);

    player.start(); // a new showing starts at the first phase
    EXPECT_EQ(player.scene(), GestureDemo::frame(player.kind(), 0, GestureDemoPlayer::demoSize, GestureDemoPlayer::notchSize));

    // Changed while the player runs: it has to notice by itself in its next frames, stop and fall
    // back to the still scene.
    reduce = true;
    scheduler.advance(0.1);
    EXPECT_FALSE(player.isPlaying()) << "Reduce Motion ends the frames";
    EXPECT_EQ(player.scene(), still(player.kind()));
    // Starting under Reduce Motion must schedule nothing at all, not even one frame.
    player.start();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

} // namespace

} // namespace vesk::test::gesture_demo_test
