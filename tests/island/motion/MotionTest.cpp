/*
 * Checks the motion code from the maths up: spring steps and timing curves, the engine that
 * advances animated values, the blur, scale and fade transitions, and last some shared colours and
 * fonts. Time comes from a clock moved by hand, and a test that wants a frame moves the clock and
 * then calls tick(), so results do not depend on real time. An AnimatedValue registers with its
 * engine while it moves, and the engine ticks only as long as something is moving. The blur is
 * compared with a slow reference computed in the test itself.
 */
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/BlurScaleFade.h"
#include "vesk/island/motion/VeskMotion.h"

#include "support/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk::test::motion_test {

using namespace vesk;

namespace {

// A clock the test moves by hand, in seconds.
struct TestClock {
    double now = 100;
    // The returned function reads this object on each call, so the clock must outlive the engine
    // that holds it.
    AnimationEngine::SecondsClock clock()
    {
        return [this] { return now; };
    }
};

// Runs frames of 1/60 s until nothing moves (or a limit), returning the seconds it took.
double runUntilSettled(AnimationEngine& engine, TestClock& clock, double limit = 10)
{
    double elapsed = 0;
    // The limit keeps a value that never settles from hanging the test. Reaching it is not
    // reported, so a caller that cares must check isTicking() or the returned time.
    while (engine.isTicking() && elapsed < limit) {
        clock.now += 1.0 / 60;
        elapsed += 1.0 / 60;
        engine.tick();
    }
    return elapsed;
}

} // namespace

TEST(Motion, CatalogueSpringsDescribeTheRestatedValues)
{
    struct Case {
        const char* name;
        Animation animation;
        double response, ratio;
    };
    // These springs are checked through derived figures: the response time is 2π·√(mass /
    // stiffness) and the ratio is damping / (2·√(stiffness·mass)). The tolerance of 5e-5 is half a
    // unit of the last digit given.
    const Case physical[] = {
        {"standard", VeskMotion::standard, 0.4047, 0.9018}, {"contentIn", VeskMotion::contentIn, 0.5368, 0.8971},
        {"pillSwap", VeskMotion::pillSwap, 0.4819, 0.8820},  {"expand", VeskMotion::expand, 0.5598, 0.9978},
        {"press", VeskMotion::press, 0.1523, 0.8031},        {"release", VeskMotion::release, 0.3628, 0.5196},
    };
    for (const auto& c : physical) {
        EXPECT_NEAR(c.animation.spring.responseTime(), c.response, 5e-5) << c.name;
        EXPECT_NEAR(c.animation.spring.dampingRatio(), c.ratio, 5e-5) << c.name;
    }
    struct ResponseCase {
        const char* name;
        Animation animation;
        double stiffness, damping;
    };
    const ResponseCase responses[] = {{"emerge", VeskMotion::emerge, 223.80, 20.346},
                                      {"settle", VeskMotion::settle, 341.51, 34.003},
                                      {"tabSelect", VeskMotion::tabSelect, 130.51, 17.364}};
    // The same relation read the other way. With mass 1 the stiffness is (2π / response)² and the
    // damping 2·ratio·√stiffness, so a response of 0.42 and a ratio of 0.68 give the 223.80 and
    // 20.346 of emerge.
    for (const auto& c : responses) {
        EXPECT_EQ(c.animation.spring.mass, 1) << c.name;
        EXPECT_NEAR(c.animation.spring.stiffness, c.stiffness, 5e-3) << c.name;
        EXPECT_NEAR(c.animation.spring.damping, c.damping, 5e-4) << c.name;
    }
    EXPECT_EQ(VeskMotion::detail, VeskMotion::expand);
    EXPECT_EQ(VeskMotion::surface, VeskMotion::standard);
    EXPECT_EQ(VeskMotion::hover, VeskMotion::standard);
    EXPECT_EQ(VeskMotion::reduced, Animation::easeInOut(0.16));
    EXPECT_EQ(VeskMotion::listChange, Animation::easeInOut(0.42));
    EXPECT_EQ(VeskMotion::tabOut, Animation::easeOut(0.12));
    // tabIn is the standard spring started 0.07 s late, so its spring and its delay are compared
    // separately.
    EXPECT_EQ(VeskMotion::tabIn.spring, VeskMotion::standard.spring);
    EXPECT_EQ(VeskMotion::tabIn.delay, 0.07);
}

TEST(Motion, ExactSpringStepMatchesFineIntegration)
{
    // Under-, near-critically and over-damped springs, from a moving start.
    const SpringParameters springs[] = {VeskMotion::release.spring, VeskMotion::expand.spring,
                                        SpringParameters::physical(1, 100, 20), SpringParameters::physical(1, 100, 40)};
    // The damping ratio decides the form of the solution. For stiffness 100 and mass 1, damping 20
    // gives 20 / (2·10) = 1, exactly critical, and 40 gives 2, which is overdamped. The release
    // spring, at about 0.52, oscillates.
    for (const auto& p : springs) {
        // Starts at 0 with speed 3 and heads for 1, so both the initial offset and the initial
        // velocity enter the result.
        SpringState fine{0, 3};
        const double dt = 1e-5;
        for (int i = 0; i < 25000; ++i) { // 0.25 s, semi-implicit Euler
            const double a = (-p.stiffness * (fine.value - 1) - p.damping * fine.velocity) / p.mass;
            // The velocity is updated before the value uses it. That order is what makes the
            // method semi-implicit, and the steps of 1e-5 s keep its error below the tolerances
            // used here.
            fine.velocity += a * dt;
            fine.value += fine.velocity * dt;
        }
        const SpringState exact = stepSpring(p, {0, 3}, 1, 0.25);
        EXPECT_NEAR(exact.value, fine.value, 1e-3) << p.stiffness << "/" << p.damping;
        EXPECT_NEAR(exact.velocity, fine.velocity, 1e-2) << p.stiffness << "/" << p.damping;
        // Two half steps land where one whole step does.
        const SpringState half = stepSpring(p, stepSpring(p, {0, 3}, 1, 0.125), 1, 0.125);
        // The tolerance can be this tight because both sides use the exact step. It means that the
        // frame rate does not change where a spring goes.
        EXPECT_NEAR(half.value, exact.value, 1e-9);
    }
    // Nonsense parameters jump to the target instead of producing NaN.
    EXPECT_EQ(stepSpring(SpringParameters::physical(0, 100, 10), {0, 0}, 5, 0.1), (SpringState{5, 0}));
    // A NaN start value also ends at the target with no velocity. Carried along, it would spoil
    // each later step.
    EXPECT_EQ(stepSpring(VeskMotion::standard.spring, {NAN, 0}, 5, 0.1), (SpringState{5, 0}));
}

TEST(Motion, CurvesRunTheirDurationExactly)
{
    EXPECT_EQ(curveProgress(Animation::Kind::easeInOut, 0), 0);
    EXPECT_NEAR(curveProgress(Animation::Kind::easeInOut, 0.5), 0.5, 1e-6);
    // Ease-in-out is behind linear time in its first half, while ease-out is ahead of it from the
    // start.
    EXPECT_LT(curveProgress(Animation::Kind::easeInOut, 0.25), 0.25);
    EXPECT_GT(curveProgress(Animation::Kind::easeOut, 0.25), 0.25);
    EXPECT_NEAR(curveProgress(Animation::Kind::easeIn, 0.5), 0.3153, 1e-3);
    EXPECT_EQ(curveProgress(Animation::Kind::easeIn, 1), 1);
    EXPECT_EQ(curveProgress(Animation::Kind::easeOut, 1), 1);

    TestClock clock;
    AnimationEngine engine(clock.clock());
    AnimatedValue v(&engine, 0);
    // `reduced` lasts 0.16 s, so the first step of 0.08 s is the midpoint, worth 5 of 10. The
    // second must land on 10 exactly and stop the engine.
    v.animateTo(10, VeskMotion::reduced);
    clock.now += 0.08;
    engine.tick();
    EXPECT_NEAR(v.value(), 5, 1e-3);
    clock.now += 0.08;
    engine.tick();
    EXPECT_EQ(v.value(), 10);
    EXPECT_FALSE(engine.isTicking());
}

TEST(Motion, RetargetingASpringKeepsItsVelocity)
{
    TestClock clock;
    AnimationEngine engine(clock.clock());
    AnimatedValue v(&engine, 0);
    v.animateTo(100, VeskMotion::standard);
    // Six frames are 0.1 s, when the value is still well on its way to 100. The ASSERT_GT below
    // makes sure there is a real speed to keep.
    for (int i = 0; i < 6; ++i) {
        clock.now += 1.0 / 60;
        engine.tick();
    }
    const double value = v.value();
    const double velocity = v.velocity();
    ASSERT_GT(velocity, 100);
    clock.now += 0.004; // retarget between frames: the value is brought up to this moment first
    v.animateTo(0, VeskMotion::standard);
    // The state to expect is the old movement, still aimed at 100, carried on for the 4 ms since
    // the last frame. Starting from the last frame's value instead would lose that time.
    const SpringState expected = stepSpring(VeskMotion::standard.spring, {value, velocity}, 100, 0.004);
    EXPECT_NEAR(v.value(), expected.value, 1e-9);
    EXPECT_NEAR(v.velocity(), expected.velocity, 1e-9) << "no jump in speed";
    clock.now += 1.0 / 60;
    engine.tick();
    EXPECT_GT(v.value(), expected.value) << "still carried forward by its velocity";
    runUntilSettled(engine, clock);
    // A spring only approaches its target, so the exact 0 shows that the engine puts the value on
    // the target once it counts as settled.
    EXPECT_EQ(v.value(), 0);
}

TEST(Motion, EngineTimerRunsOnlyWhileSomethingMovesAndIsVisible)
{
    TestClock clock;
    AnimationEngine engine(clock.clock());
    int frames = 0;
    QObject::connect(&engine, &AnimationEngine::frame, [&] { ++frames; });
    AnimatedValue v(&engine, 1);
    EXPECT_FALSE(engine.isTicking());

    v.animateTo(1, VeskMotion::standard);
    EXPECT_FALSE(engine.isTicking()) << "already at the target: nothing to do";

    v.animateTo(0, VeskMotion::release);
    EXPECT_TRUE(engine.isTicking());
    const double took = runUntilSettled(engine, clock);
    EXPECT_FALSE(engine.isTicking()) << "stops once settled";
    // A generous bound: the movement of `release` dies away at a rate of about 0.52·2π / 0.363 ≈ 9
    // per second, so after one second roughly 0.0001 of it is left.
    EXPECT_LT(took, 3);
    EXPECT_EQ(v.value(), 0);
    EXPECT_EQ(v.velocity(), 0);
    EXPECT_GT(frames, 10);

    // Invisible: movements finish at once and the timer stays off.
    v.animateTo(5, VeskMotion::standard);
    // Hiding takes the running movement straight to its end value, so nothing is left to resume
    // when the engine is shown again.
    engine.setVisible(false);
    EXPECT_FALSE(engine.isTicking());
    EXPECT_EQ(v.value(), 5);
    v.animateTo(7, VeskMotion::standard);
    EXPECT_FALSE(engine.isTicking());
    EXPECT_EQ(v.value(), 7);
    engine.setVisible(true);
    EXPECT_FALSE(engine.isTicking());

    // A value destroyed mid-flight leaves the engine.
    {
        // The inner scope ends while `w` is still moving. Its destructor must take it off the
        // engine's list, or the next tick would reach a dead object.
        AnimatedValue w(&engine, 0);
        w.animateTo(1, VeskMotion::standard);
        EXPECT_EQ(engine.movingCount(), 1u);
    }
    EXPECT_EQ(engine.movingCount(), 0u);
    EXPECT_FALSE(engine.isTicking());
}

// A value that only repaints its own small view neither makes the island lay out again nor, when it
// asks for fewer frames, keeps the engine at its full rate; anything else moving brings both back.
TEST(Motion, LocalAndSlowValuesPaceTheEngine)
{
    TestClock clock;
    AnimationEngine engine(clock.clock());
    int frames = 0;
    int layouts = 0;
    QObject::connect(&engine, &AnimationEngine::frame, [&] { ++frames; });
    QObject::connect(&engine, &AnimationEngine::layoutFrame, [&] { ++layouts; });
    // One call is one frame, however long, so `frames` counts calls as long as something moves.
    auto step = [&](double seconds) {
        clock.now += seconds;
        engine.tick();
    };

    // A linear run of 1 s keeps this value moving through all the steps below, which add up to 0.4
    // s.
    AnimatedValue bars(&engine, 0);
    bars.setLocal(true);
    bars.setFrameInterval(33);
    bars.animateTo(1, Animation::linear(1));
    EXPECT_TRUE(engine.isTicking());
    EXPECT_EQ(engine.interval(), 33);
    step(0.1);
    step(0.1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(layouts, 0) << "only a local value moved";

    // A value is not local and runs at the full rate unless told otherwise, so this one brings
    // back both the layouts and the short interval.
    AnimatedValue width(&engine, 0);
    width.animateTo(1, Animation::linear(0.25));
    EXPECT_EQ(engine.interval(), AnimationEngine::frameIntervalMs) << "the fastest moving value sets the pace";
    step(0.1);
    EXPECT_EQ(layouts, 1);
    // Brings the width to 0.3 s, past its 0.25 s, so this frame is its last. The bars go on alone,
    // which lets the engine slow down again.
    step(0.2); // the width settles
    EXPECT_EQ(layouts, 2) << "its last frame lays out too";
    EXPECT_EQ(engine.interval(), 33) << "back to the slow pace";

    // Finished while unseen: only a non-local value's end asks for a layout.
    engine.setVisible(false);
    EXPECT_EQ(layouts, 2);
    // Four steps and one more frame for the bars, which hiding the engine finished at once.
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(engine.isTicking());
    engine.setVisible(true);
    width.animateTo(0, Animation::linear(1));
    bars.animateTo(0, Animation::linear(1));
    engine.setVisible(false);
    // Both values ended together, but the layout count goes up by one only, for the width.
    EXPECT_EQ(layouts, 3);
}

TEST(Motion, DelayedAnimationHoldsUntilItsStart)
{
    TestClock clock;
    AnimationEngine engine(clock.clock());
    AnimatedValue v(&engine, 0);
    // The dereference relies on this transition having an insertion animation of its own; the one
    // from pillTransition(false) has none.
    const Animation insertion = *BlurScaleFade::notchContentTransition().insertionAnimation;
    EXPECT_EQ(insertion.delay, 0.08);
    v.animateTo(1, insertion);
    clock.now += 0.07;
    engine.tick();
    EXPECT_EQ(v.value(), 0) << "content inserted less than 0.08 s ago has not started";
    // Now 0.10 s have passed, so the spring has been running for 0.02 s.
    clock.now += 0.03;
    engine.tick();
    EXPECT_GT(v.value(), 0);
}

TEST(Motion, WithoutEngineChangesAreImmediate)
{
    AnimatedValue v(nullptr, 0);
    // Differs from both the start and the target, so a 3 afterwards proves that the callback ran,
    // and before animateTo returned.
    double seen = -1;
    v.onChange = [&](double x) { seen = x; };
    v.animateTo(3, VeskMotion::standard);
    EXPECT_EQ(v.value(), 3);
    EXPECT_EQ(seen, 3);
    v.animateTo(NAN, VeskMotion::standard);
    EXPECT_EQ(v.value(), 0) << "NaN counts as 0";
}

TEST(Motion, ReduceFlagsAreTheAppsOwnSettings)
{
    test::ScopedDefaults defaults;
    EXPECT_FALSE(VeskMotion::display().reduceMotion());
    EXPECT_FALSE(VeskMotion::display().reduceTransparency());
    // choose() passes the wanted animation through while motion is not reduced and replaces it
    // with `reduced` otherwise.
    EXPECT_EQ(VeskMotion::choose(VeskMotion::hover), VeskMotion::hover);
    defaults->write(Pref::displayReduceMotion, true);
    defaults->write(Pref::displayReduceTransparency, true);
    EXPECT_TRUE(VeskMotion::display().reduceMotion()) << "read at the moment of use";
    EXPECT_TRUE(VeskMotion::display().reduceTransparency());
    EXPECT_EQ(VeskMotion::choose(VeskMotion::hover), VeskMotion::reduced);
}

TEST(Motion, BlurScaleFadeTransitions)
{
    const auto pill = BlurScaleFade::pillTransition(false);
    // The braces hold the blur radius, the scale and the opacity. Both ends of the pill's
    // transition have opacity 0, and the removal shrinks a little further than the insertion
    // starts from.
    EXPECT_EQ(pill.insertionFrom, (BlurScaleFade{18, 0.6, 0}));
    EXPECT_EQ(pill.removalTo, (BlurScaleFade{18, 0.56, 0}));
    EXPECT_FALSE(pill.insertionAnimation) << "takes the animation of the change";
    const auto reducedPill = BlurScaleFade::pillTransition(true);
    // Reduced motion drops the blur and nearly all of the scaling, so what remains is mainly a
    // fade.
    EXPECT_EQ(reducedPill.insertionFrom, (BlurScaleFade{0, 0.98, 0}));
    EXPECT_EQ(reducedPill.removalTo, (BlurScaleFade{0, 0.98, 0}));
    EXPECT_EQ(reducedPill.insertionAnimation, VeskMotion::reduced);
    const auto quick = BlurScaleFade::quickTransition(false);
    EXPECT_EQ(quick.insertionFrom, (BlurScaleFade{4, 0.9, 0}));
    EXPECT_EQ(quick.removalAnimation, VeskMotion::standard);
    const auto content = BlurScaleFade::notchContentTransition();
    EXPECT_EQ(content.insertionFrom, (BlurScaleFade{10, 0.94, 0}));
    EXPECT_EQ(content.removalAnimation, VeskMotion::standard);
    // Old content leaves at once with the standard spring, while new content waits 0.08 s before
    // it starts to appear.
    EXPECT_EQ(content.insertionAnimation, VeskMotion::contentIn.delayed(0.08));

    // Scaling is anchored at the top centre: a shrinking pill stays attached to the top.
    const QRectF box(100, 0, 200, 40);
    // The anchor is (200, 0), so that point maps to itself. The height becomes 40·0.56 = 22.4, all
    // of it taken from the bottom edge, since y grows downwards here.
    const QTransform t = BlurScaleFade{0, 0.56, 1}.transform(box);
    EXPECT_EQ(t.map(QPointF(200, 0)), QPointF(200, 0));
    EXPECT_NEAR(t.mapRect(box).height(), 22.4, 1e-9);
    EXPECT_EQ(t.mapRect(box).top(), 0);
}

TEST(Motion, BlurScaleFadePaintsFadedBlurredContent)
{
    QImage content(40, 20, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is read.
    QPainter(&content).fillRect(QRect(15, 5, 10, 10), Qt::white);
    const QImage blurred = BlurScaleFade::blurred(content, 6);
    EXPECT_EQ(blurred.size(), content.size());
    // A radius of 6 means three box passes reaching 3 pixels each, 9 in all. The nearest
    // transparent column is 5 pixels from x = 20, so some of it is mixed in.
    EXPECT_LT(qAlpha(blurred.pixel(20, 10)), 255) << "the centre loses some coverage";
    EXPECT_GT(qAlpha(blurred.pixel(13, 10)), 0) << "and spreads outside the square";

    QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        // The block ends the painter before the canvas is read below.
        QPainter p(&canvas);
        BlurScaleFade{0, 1, 0.5}.paint(p, content, QRectF(0, 0, 40, 20));
    }
    // White at opacity 0.5 over black gives 255 / 2, about 128. The pixel at (2, 2) lies outside
    // the square and stays black.
    EXPECT_NEAR(qRed(canvas.pixel(20, 10)), 128, 2);
    EXPECT_EQ(qRed(canvas.pixel(2, 2)), 0);
}

TEST(Motion, BlurIsThreeBoxPassesAlongEachAxis)
{
    // Odd sizes, so whole runs of sixteen bytes and the ends after them are both blurred.
    QImage content(37, 23, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x) {
            // The colours are never larger than the alpha, as premultiplied pixels require. At (1,
            // 1) the alpha is 128, red and green are 128 and blue is 42.
            const int a = (x * 37 + y * 91) % 256;
            content.setPixel(x, y, qRgba(a * ((x + y) % 3) / 2, a * (x % 2), a / 3, a));
        }
    const int r = 3; // radius 6 points at scale 1
    // Three box passes along the rows, then three down the columns, each average cut to a whole
    // level; edges repeat.
    std::vector<double> v(std::size_t(content.width() * content.height() * 4));
    const auto at = [&](int x, int y, int c) -> double& { return v[std::size_t(((y * content.width()) + x) * 4 + c)]; };
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x) {
            const QRgb p = content.pixel(x, y);
            at(x, y, 0) = qRed(p), at(x, y, 1) = qGreen(p), at(x, y, 2) = qBlue(p), at(x, y, 3) = qAlpha(p);
        }
    for (int axis = 0; axis < 2; ++axis)
        for (int pass = 0; pass < 3; ++pass) {
            // Each pass reads a copy of the previous result. Averaging in place would mix in
            // values already written by the same pass.
            const std::vector<double> was = v;
            const auto old = [&](int x, int y, int c) {
                // Clamping repeats the edge pixel: for x = 0 the offsets -3 to 0 all read column
                // 0, so the divisor stays 7 everywhere.
                x = std::clamp(x, 0, content.width() - 1);
                y = std::clamp(y, 0, content.height() - 1);
                return was[std::size_t(((y * content.width()) + x) * 4 + c)];
            };
            for (int y = 0; y < content.height(); ++y)
                for (int x = 0; x < content.width(); ++x)
                    for (int c = 0; c < 4; ++c) {
                        double sum = 0;
                        for (int d = -r; d <= r; ++d)
                            sum += axis == 0 ? old(x + d, y, c) : old(x, y + d, c);
                        // Rounding down after each pass makes the order of passes part of the
                        // result: a lone 255 becomes 36 after the first, not 36.43.
                        at(x, y, c) = std::floor(sum / (2 * r + 1));
                    }
        }
    const QImage blurred = BlurScaleFade::blurred(content, 6);
    ASSERT_EQ(blurred.size(), content.size());
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x) {
            const QRgb p = blurred.pixel(x, y);
            EXPECT_NEAR(qRed(p), at(x, y, 0), 2) << x << "," << y;
            EXPECT_NEAR(qAlpha(p), at(x, y, 3), 2) << x << "," << y;
            // Equal averaging and rounding in all channels keeps a colour at or below its alpha. A
            // larger one would not be a valid premultiplied pixel.
            EXPECT_LE(qRed(p), qAlpha(p)) << "premultiplied";
        }
}

TEST(Motion, SharedStyle)
{
    EXPECT_EQ(VeskStyle::accent(), QColor(127, 214, 200));
    const auto g = VeskStyle::accentGradient(QRectF(0, 0, 10, 20));
    // The gradient runs from the top left to the bottom right corner of the rectangle, so its
    // angle follows the shape of the box.
    EXPECT_EQ(g.start(), QPointF(0, 0));
    EXPECT_EQ(g.finalStop(), QPointF(10, 20));
    // Must stop the test on failure, because the next line indexes the second stop.
    ASSERT_EQ(g.stops().size(), 2);
    EXPECT_EQ(g.stops()[1].second, QColor(29, 63, 143));
    EXPECT_EQ(VeskStyle::pillTitleFont().pixelSize(), 13);
    EXPECT_EQ(VeskStyle::pillTitleFont().weight(), QFont::Medium);
    EXPECT_EQ(VeskStyle::labelFont().weight(), QFont::DemiBold);
}

} // namespace vesk::test::motion_test
