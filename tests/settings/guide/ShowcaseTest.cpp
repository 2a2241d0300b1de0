// The timing curves, the time base, the backdrop formulas, the parts and the catalogues.
#include "ShowcaseTestSupport.h"

#include "vesk/settings/guide/ShowcaseBackdrop.h"
#include "vesk/settings/guide/ShowcaseCard.h"
#include "vesk/settings/guide/ShowcaseParts.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk::test::showcase_test {

using namespace vesk::Showcase;
using namespace vesk::ShowcaseParts;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ShowcaseCurves, PulseRisesHoldsAndFalls)
{
    struct Case {
        double t, level, out;
    };
    for (const Case& c : {Case{0.0, 0, 0}, Case{0.19, 0, 0}, Case{0.34, 1, 0}, Case{0.6, 1, 0}, Case{1.0, 1, 0},
                          Case{1.16, 0, 1}, Case{2.0, 0, 1}}) {
        const Pulse p = pulse(c.t, 0.2, 1.0);
        EXPECT_NEAR(p.level, c.level, 1e-9) << c.t;
        EXPECT_NEAR(p.out, c.out, 1e-9) << c.t;
    }
    // Midway up the rise the level must lie strictly between the ends, which a plain step would
    // fail; the wide bounds leave the exact easing open.
    EXPECT_GT(pulse(0.27, 0.2, 1.0).level, 0.1);
    EXPECT_LT(pulse(0.27, 0.2, 1.0).level, 0.99);
}

TEST(ShowcaseCurves, EaseOvershootAndClamp)
{
    EXPECT_NEAR(ease(0), 0, 1e-12);
    EXPECT_NEAR(ease(1), 1, 1e-12);
    EXPECT_NEAR(overshoot(0, 1), 0, 1e-12);
    EXPECT_NEAR(overshoot(1, 1), 1, 1e-12);
    // Two thirds of the way the curve stands above its goal, at 1.037, and then settles to 1. The
    // morph test below feeds this same 1.037 in as `k`.
    EXPECT_NEAR(overshoot(2.0 / 3.0, 1), 1.037, 5e-4);
    EXPECT_NEAR(overshoot(5, 1), 1, 1e-12) << "clamped past the end";
    EXPECT_EQ(clamp01(nan), 0);
    EXPECT_EQ(clamp01(-0.5), 0);
    EXPECT_EQ(clamp01(0.25), 0.25);
    EXPECT_EQ(clamp01(7), 1);
}

// Every float-to-integer step of the scenes goes through one guarded truncation.
TEST(ShowcaseCurves, WholePartAndWrapNeverMisbehave)
{
    // Truncation goes towards zero, so −0.5 gives 0 where a floor would give −1.
    EXPECT_EQ(wholePart(24.999), 24);
    EXPECT_EQ(wholePart(-0.5), 0);
    // Converting NaN, infinity or an out-of-range double to int is undefined in C++, so these must
    // be caught before the cast: what is not finite becomes 0, while a finite value too large
    // stops at the largest int.
    EXPECT_EQ(wholePart(nan), 0);
    EXPECT_EQ(wholePart(inf), 0);
    EXPECT_EQ(wholePart(1e300), std::numeric_limits<int>::max());

    // 10 − 2 × 3.4 = 3.2; a negative time comes round from the end instead, −1 + 3.4 = 2.4.
    EXPECT_NEAR(wrapTime(10, 3.4), 3.2, 1e-9);
    EXPECT_NEAR(wrapTime(-1, 3.4), 2.4, 1e-9) << "a clock set back";
    EXPECT_EQ(wrapTime(nan, 3.4), 0);
    EXPECT_EQ(wrapTime(inf, 3.4), 0);
    EXPECT_EQ(wrapTime(5, 0), 0);
    // Adding 3.4 to −1e-18 rounds to exactly 3.4 in a double, which is already outside the loop.
    // The result has to stay in the half-open range from 0 up to 3.4.
    const double tiny = wrapTime(-1e-18, 3.4);
    EXPECT_GE(tiny, 0);
    EXPECT_LT(tiny, 3.4);
}

TEST(ShowcaseBackdrop, SpecksAndRingsFollowTheirFormulas)
{
    // Positions are fractions of the area, so dot 0 sits at x = 0.17 × 400 = 68 and y = 0.07 × 264
    // = 18.48.
    const double w = 400, h = 264;
    const Specks::Dot first = Specks::dot(0, w, h);
    EXPECT_NEAR(first.rect.x(), 0.17 * w, 1e-9);
    EXPECT_NEAR(first.rect.y(), 0.07 * h, 1e-9);
    EXPECT_NEAR(first.rect.width(), 0.55, 1e-9);
    EXPECT_NEAR(first.whiteOpacity, 0.18, 1e-9);
    const Specks::Dot last = Specks::dot(45, w, h);
    EXPECT_NEAR(last.rect.x(), 0.02 * w, 1e-9);
    EXPECT_NEAR(last.rect.y(), 0.52 * h, 1e-9);
    EXPECT_NEAR(last.rect.width(), 0.55, 1e-9);
    EXPECT_NEAR(last.whiteOpacity, 0.26, 1e-9);

    const auto rings = Rings::circles(w);
    EXPECT_EQ(rings[0].centre, QPointF(200, 4));
    // The radius grows with the width, here 0.42 × 400 = 168.
    EXPECT_NEAR(rings[2].radius, 0.42 * w, 1e-9);
    EXPECT_NEAR(rings[1].opacity, 0.17, 1e-9);
}

TEST(ShowcaseStage, ScaleFollowsWidthAndZoom)
{
    // The scale is proportional to both inputs: width 440 at zoom 1 gives 1.15, half the width
    // gives 0.575, and zoom 1.35 gives 1.15 × 1.35 = 1.5525.
    EXPECT_NEAR(ShowcaseCard::stageScale(440, 1.35), 1.5525, 1e-9);
    EXPECT_NEAR(ShowcaseCard::stageScale(440, 1.0), 1.15, 1e-9);
    EXPECT_NEAR(ShowcaseCard::stageScale(220, 1.0), 0.575, 1e-9);
}

TEST(ShowcaseParts, MorphFollowsK)
{
    // The two contents carry the end sizes, 230 × 28 and 340 × 152; the morph has to arrive at
    // them exactly at `k` 0 and 1.
    const ShowcaseLayer closed = ShowcaseLayer::group(QRectF(0, 0, 230, 28));
    const ShowcaseLayer open = ShowcaseLayer::group(QRectF(0, 0, 340, 152));
    auto morph = [&](double k) { return Morph{k, 230, {340, 152}, closed, open}; };
    struct Case {
        double k, width, height, radius, closedOpacity, expandedOpacity;
    };
    // At 0.4 the width is 230 + 0.4 × 110 = 274, the height 28 + 0.4 × 124 = 77.6 and the radius
    // 11 + 0.4 × 19 = 18.6, with both contents invisible so that they do not overlap. At 1.037 the
    // size overshoots, but radius and opacity stop at their end values.
    for (const Case& c : {Case{0, 230, 28, 11, 1, 0}, Case{1, 340, 152, 30, 0, 1}, Case{0.4, 274, 77.6, 18.6, 0, 0},
                          Case{1.037, 344.07, 156.588, 30, 0, 1}}) {
        const Morph m = morph(c.k);
        const ShowcaseLayer l = m.layer();
        EXPECT_NEAR(l.frame.width(), c.width, 1e-6) << c.k;
        EXPECT_NEAR(l.frame.height(), c.height, 1e-6) << c.k;
        EXPECT_NEAR(l.radius, c.radius, 1e-6) << c.k;
        EXPECT_NEAR(layerNamed(l, "closed").opacity, c.closedOpacity, 1e-6) << c.k;
        EXPECT_NEAR(layerNamed(l, "expanded").opacity, c.expandedOpacity, 1e-6) << c.k;
    }
    EXPECT_TRUE(morph(1).layer().clip) << "content never leaves the notch";
}

TEST(ShowcaseParts, PillOutSlidesFromUnderTheNotch)
{
    PillContent c;
    c.id = c.title = QStringLiteral("Ana");
    struct Case {
        double k, scale, offset, opacity, blur;
    };
    // At 0.2 the scale is 0.5 + 0.2 × 0.5 = 0.6, the offset 0.2 × 36 = 7.2 and the blur 4 × 0.8 =
    // 3.2. Below zero the scale and offset carry on past their start, while opacity stays at 0 and
    // blur at 4.
    for (const Case& x : {Case{0, 0.5, 0, 0, 4}, Case{0.2, 0.6, 7.2, 0.6, 3.2}, Case{1, 1, 36, 1, 0},
                          Case{-0.1, 0.45, -3.6, 0, 4}}) {
        const ShowcaseLayer l = PillOut{c, x.k}.layer();
        EXPECT_NEAR(l.scale, x.scale, 1e-9) << x.k;
        EXPECT_NEAR(l.offset.y(), x.offset, 1e-9) << x.k;
        EXPECT_NEAR(l.opacity, x.opacity, 1e-9) << x.k;
        EXPECT_NEAR(l.blur, x.blur, 1e-9) << x.k;
        EXPECT_EQ(l.anchor, QPointF(0.5, 0)) << "scaled about its top centre";
        // Has to end the test when it fails, because the next check dereferences `pill`.
        ASSERT_TRUE(l.pill);
        EXPECT_EQ(*l.pill, c);
    }
}

TEST(ShowcaseParts, PillSceneIsHiddenAtBothEnds)
{
    PillContent c;
    c.id = c.title = QStringLiteral("YouTube");
    // Times from before the pill appears and after it has gone. Both ends look the same, so a loop
    // can start again without a jump.
    for (double t : {0.0, 0.2, 0.3, 2.82, 3.0, 3.39}) {
        // Kept in a variable because `pill` below refers into this tree and must not outlive it.
        const ShowcaseLayer scene = pillScene(c, t);
        const ShowcaseLayer& pill = layerNamed(scene, "pill");
        EXPECT_NEAR(pill.scale, 0.5, 1e-9) << t;
        EXPECT_NEAR(pill.opacity, 0, 1e-9) << t;
    }
    EXPECT_NEAR(layerNamed(pillScene(c, 1.428), "pill").scale, 1, 1e-9);
    // 145 + 150 / 2 puts the centre of the notch at x = 220.
    EXPECT_EQ(layerNamed(pillScene(c, 1.0), "notch").frame, QRectF(145, 0, 150, 28));
}

TEST(ShowcaseParts, SpectrumMusicDetailMessageAndRing)
{
    // The tree is held by name, as the pointers from `findAll` are still used in the loop further
    // down.
    const ShowcaseLayer spectrum = Spectrum{0, Showcase::Palette::orange}.layer();
    const auto bars = spectrum.findAll("bar");
    ASSERT_EQ(bars.size(), 4u);
    const double heights[] = {4, 10.745, 7.609, 8.815};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(bars[i]->frame.height(), heights[i], 1e-3) << i;
    // The bar starts at 0.36 of its 304 track, 109.44, and has gained 0.03 of the track after two
    // seconds.
    EXPECT_NEAR(layerNamed(MusicDetail{0}.layer(), "progress").frame.width(), 109.44, 1e-9);
    EXPECT_NEAR(layerNamed(MusicDetail{2}.layer(), "progress").frame.width(), (0.36 + 0.03) * 304, 1e-9);

    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ((MessageDetail{{}, 1}.layer().find("replies")), nullptr) << "no replies, no row";
    const ShowcaseLayer withReplies = MessageDetail{{"Yes", "No"}, 1.4, {340, 124}}.layer();
    EXPECT_NEAR(layerNamed(withReplies, "replies").opacity, 1.4, 1e-9) << "not clamped";
    EXPECT_EQ(withReplies.findAll("chip").size(), 2u);

    // The window inside the picture is inset 40 pt at the sides: in the strip's 26 × 17 picture
    // there is no room for it, so it is left out instead of drawn with a negative size.
    EXPECT_EQ((ScreenshotPicture{{304, 66}}.layer().children.size()), 2u);
    // 26 − 2 × 40 = −54 leaves no width for the window, while 304 − 2 × 40 = 224 does.
    const ShowcaseLayer small = ScreenshotPicture{{26, 17}}.layer();
    ASSERT_EQ(small.children.size(), 1u);
    EXPECT_EQ(small.children[0].frame, QRectF(0, 0, 26, 17)) << "only the border";

    EXPECT_EQ(layerNamed(TimerRing{0}.layer(), "arc").level, 0);
    EXPECT_EQ(layerNamed(TimerRing{1}.layer(), "arc").level, 1);
}

TEST(ShowcaseCatalogue, ShelvesItemsAndLoops)
{
    const auto& gestures = gestureShelves(true);
    const auto& abilities = abilityShelves();
    // Compares addresses, not contents: repeated calls must return the same list, which also keeps
    // references to its items valid.
    EXPECT_EQ(&gestures, &gestureShelves(true)) << "built once";
    EXPECT_EQ(&gestureShelves(false), &gestureShelves(false));
    EXPECT_EQ(&abilities, &abilityShelves());
    ASSERT_EQ(gestures.size(), 4u);
    ASSERT_EQ(abilities.size(), 5u);

    QSet<QString> titles;
    int gestureItems = 0, abilityItems = 0, pillItems = 0;
    // Seeds beyond either expected extreme, so the first item replaces both.
    double shortest = 100, longest = 0;
    for (const auto* list : {&gestures, &abilities})
        for (const auto& shelf : *list)
            for (const auto& item : shelf.items) {
                // `showcaseItem` returns the first match, so a repeated title would hide the later
                // item from tests that look it up. The set then holds fewer than 14 + 18 = 32
                // entries.
                titles.insert(item.title);
                (list == &gestures ? gestureItems : abilityItems) += 1;
                shortest = std::min(shortest, item.scene.duration);
                longest = std::max(longest, item.scene.duration);
                // The pill scene is the only one whose notch is called "notch".
                if (item.scene.draw(1.0).find("notch")) {
                    ++pillItems;
                    EXPECT_EQ(item.scene.duration, 3.4) << item.title.toStdString();
                    EXPECT_EQ(item.scene.zoom, 1.2) << item.title.toStdString();
                }
            }
    EXPECT_EQ(gestureItems, 14);
    EXPECT_EQ(abilityItems, 18);
    EXPECT_EQ(pillItems, 8);
    EXPECT_EQ(titles.size(), 32) << "titles are unique";
    EXPECT_EQ(shortest, 3.0);
    EXPECT_EQ(longest, 4.6);
    EXPECT_EQ(showcaseItem("Quiet mode").scene.zoom, 1.15);
    EXPECT_EQ(showcaseItem("Click the art").detail, QStringLiteral("Opens the app that’s playing; click the song for its album."));
}

} // namespace vesk::test::showcase_test
