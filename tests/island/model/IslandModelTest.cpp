/*
 * Checks the island's state holder and the table that turns a surface's base into drawable
 * metrics. The model tests call its setters and watch the callback, the observable values and the
 * animated progress values. Where motion matters, the test passes in an engine whose clock it
 * moves by hand. The metrics tests call make with hover and press as plain flags, then animated
 * with the same two as fractions, and require both to agree at the ends.
 */
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/model/VeskSurfaceMetrics.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test::island_model_test {

using namespace vesk;
using Style = SurfaceBase::Style;

TEST(IslandModel, StateChangesAreReportedOnceAndClearThePress)
{
    IslandModel model(NotchGeometry::defaultGeometry());
    // The last element stores the pressed flag as it is while the callback runs. Reading it after
    // set returns could not show whether the press was cleared before or after the report.
    std::vector<std::tuple<VeskState, VeskState, IslandModel::Reason, bool>> reports;
    model.onStateChange = [&](VeskState from, VeskState to, IslandModel::Reason reason) {
        reports.emplace_back(from, to, reason, model.pressed());
    };
    model.setPressed(true);
    // A new model is already resting, so this sets the state it has.
    model.set(VeskState::resting, IslandModel::Reason::click);
    EXPECT_TRUE(reports.empty()) << "the same state reports nothing";
    EXPECT_TRUE(model.pressed()) << "and leaves the press alone";

    model.set(VeskState::expanded, IslandModel::Reason::click);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_tuple(VeskState::resting, VeskState::expanded, IslandModel::Reason::click, false))
        << "pressed is already false when the callback runs";
    EXPECT_EQ(model.pressProgress().value(), 0) << "cleared without animation";
    EXPECT_EQ(model.state(), VeskState::expanded);
}

TEST(IslandModel, ReasonsFromText)
{
    EXPECT_EQ(reasonFromString(QStringLiteral("clickOutside")), IslandModel::Reason::clickOutside);
    // Matching is case-sensitive, and unknown or empty text gives no reason instead of a default
    // one.
    EXPECT_EQ(reasonFromString(QStringLiteral("ClickOutside")), std::nullopt);
    EXPECT_EQ(reasonFromString(QString()), std::nullopt);
    // Text and value must convert both ways, so a reason added to one function but not to the
    // other would fail here.
    for (auto r : {IslandModel::Reason::click, IslandModel::Reason::escape, IslandModel::Reason::appSwitch,
                   IslandModel::Reason::debug, IslandModel::Reason::accessibility, IslandModel::Reason::activity})
        EXPECT_EQ(reasonFromString(toString(r)), r);
    EXPECT_EQ(toString(VeskState::expanded), QStringLiteral("expanded"));
}

TEST(IslandModel, HoverAndPressAnimateWithTheirSprings)
{
    test::ScopedDefaults defaults;
    // The engine reads this variable as its clock. Time stands still until the loop below moves
    // it, so the checks before that see animations that have only just started.
    double now = 0;
    AnimationEngine engine([&] { return now; });
    IslandModel model(NotchGeometry::defaultGeometry(), &engine);
    int announced = 0;
    // The returned subscription is kept in a variable for the length of the test. Observing does
    // not report the current value, so the count stays 0 until the first change.
    auto sub = model.hovering.observe([&](bool) { ++announced; });

    model.setHovering(true);
    model.setHovering(true);
    EXPECT_EQ(announced, 1) << "a second true changes nothing";
    EXPECT_EQ(model.hoverProgress().animation(), VeskMotion::hover);
    EXPECT_TRUE(engine.isTicking());

    model.setPressed(true);
    EXPECT_EQ(model.pressProgress().animation(), VeskMotion::press);
    // Letting go uses a different spring from pressing, so the direction of the change picks the
    // animation.
    model.setPressed(false);
    EXPECT_EQ(model.pressProgress().animation(), VeskMotion::release);

    // Written after the model was made: the preference is looked up at each change and not stored
    // at construction.
    defaults->write(Pref::displayReduceMotion, true);
    model.setHovering(false);
    EXPECT_EQ(model.hoverProgress().animation(), VeskMotion::reduced) << "the 0.16 s ease in-out";
    model.setPressed(true);
    EXPECT_EQ(model.pressProgress().animation(), VeskMotion::reduced);

    // Steps of a sixtieth of a second run until the animations settle. The limit of 5 seconds ends
    // the loop if one never does, and the test then fails instead of hanging.
    while (engine.isTicking() && now < 5) {
        now += 1.0 / 60;
        engine.tick();
    }
    EXPECT_EQ(model.hoverProgress().value(), 0);
    EXPECT_EQ(model.pressProgress().value(), 1);
}

TEST(IslandModel, OffsetsMoveTheirPresentedValues)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    IslandModel model(NotchGeometry::defaultGeometry(), &engine);
    model.setPluckStretch(0.45, VeskMotion::pull);
    // The value itself changes at once, while the presented one starts at 0 and follows with the
    // engine. Nothing ticks here, so it has not moved yet.
    EXPECT_EQ(model.pluckStretch(), 0.45);
    EXPECT_EQ(model.presentedPluckStretch().value(), 0);
    model.setSwipeNudge(12);
    EXPECT_EQ(model.presentedSwipeNudge().value(), 12) << "no animation: at once";
    // A value that is not a number is stored as 0, so it cannot reach the drawing.
    model.setSwipeStretch(NAN);
    EXPECT_EQ(model.swipeStretch(), 0);
}

TEST(SurfaceMetrics, FullTable)
{
    // w 100, h 40, r 10, ears 6 × 12: W = 112.
    struct Case {
        // Style, hover and press are the inputs and the rest are expected results, in the order
        // width to shadowY. The ears are the same in every row and are filled in below.
        Style style;
        bool hover, press;
        double width, height, radius, scale, highlight, glass, shadowOpacity, shadowRadius, shadowY;
    };
    // Hover adds 8 to the width, 3 to the height and 1.5 to the radius, except when expanded.
    // Press adds 0.25 to the highlight, capped at 1: expanded with hover would reach 0.85 + 0.25 =
    // 1.1. It also halves a visible shadow's radius and offset, for example 18 and 14 to 9 and 7.
    const Case cases[] = {
        {Style::resting, false, false, 112, 40, 10, 1, 0, 0, 0, 0, 0},
        {Style::resting, false, true, 112, 40, 10, 0.97, 0.25, 0, 0, 2, 1},
        {Style::resting, true, false, 120, 43, 11.5, 1, 0.55, 0, 0.28, 6, 2},
        {Style::resting, true, true, 120, 43, 11.5, 0.97, 0.8, 0, 0.28, 3, 1},
        {Style::compact, false, false, 112, 40, 10, 1, 0.25, 0, 0.2, 6, 2},
        {Style::compact, false, true, 112, 40, 10, 0.97, 0.5, 0, 0.2, 3, 1},
        {Style::compact, true, false, 120, 43, 11.5, 1, 0.55, 0, 0.28, 6, 2},
        {Style::compact, true, true, 120, 43, 11.5, 0.97, 0.8, 0, 0.28, 3, 1},
        {Style::expanded, false, false, 112, 40, 10, 1, 0.7, 1, 0.3, 18, 14},
        {Style::expanded, false, true, 112, 40, 10, 0.985, 0.95, 1, 0.3, 9, 7},
        {Style::expanded, true, false, 112, 40, 10, 1, 0.85, 1, 0.3, 18, 14},
        {Style::expanded, true, true, 112, 40, 10, 0.985, 1, 1, 0.3, 9, 7},
    };
    for (const auto& c : cases) {
        const auto m = VeskSurfaceMetrics::make({100, 40, 10, 6, 12, c.style}, c.hover, c.press);
        // The 0 after the scale is a field that the table leaves out, because it is 0 in every
        // row.
        const VeskSurfaceMetrics expected{c.width, c.height, c.radius, 6, 12, c.scale, 0,
                                          c.highlight, c.glass, c.shadowOpacity, c.shadowRadius, c.shadowY};
        EXPECT_EQ(m, expected) << toString(c.style).toStdString() << " hover " << c.hover << " press " << c.press;
    }
}

TEST(SurfaceMetrics, WorkedExamples)
{
    const auto expanded = VeskSurfaceMetrics::make({428, 200, 36, 10, 24, Style::expanded}, true, false);
    // 428 plus two ears of 10. Hover leaves an expanded surface's size alone and only raises its
    // highlight.
    EXPECT_EQ(expanded.width, 448);
    EXPECT_EQ(expanded.height, 200);
    EXPECT_EQ(expanded.bottomRadius, 36);
    EXPECT_EQ(expanded.highlight, 0.85);
    EXPECT_EQ(expanded.glass, 1);
    EXPECT_EQ(expanded.shadowOpacity, 0.3);

    const auto resting = VeskSurfaceMetrics::make({185, 32, 10, 8, 20, Style::resting}, true, true);
    // 185 + 2 × 8 for the ears + 8 for hover = 209.
    EXPECT_EQ(resting.width, 209);
    EXPECT_EQ(resting.height, 35);
    EXPECT_EQ(resting.bottomRadius, 11.5);
    EXPECT_EQ(resting.scale, 0.97);
    EXPECT_DOUBLE_EQ(resting.highlight, 0.8);
    EXPECT_EQ(resting.shadowRadius, 3);
}

TEST(SurfaceMetrics, InsaneBasesAreMadeDrawable)
{
    // NaN, infinity and negative sizes all become 0, so nothing is drawn instead of something
    // broken.
    const auto nan = VeskSurfaceMetrics::make({NAN, INFINITY, NAN, -4, NAN, Style::compact}, false, false);
    EXPECT_EQ(nan.width, 0);
    EXPECT_EQ(nan.height, 0);
    EXPECT_EQ(nan.bottomRadius, 0);
    EXPECT_EQ(nan.earWidth, 0);
    const auto radius = VeskSurfaceMetrics::make({40, 30, 500, 5, 80, Style::resting}, false, false);
    // Half of the width 40 is 20, which is below the height of 30, so the width sets the limit for
    // the asked 500.
    EXPECT_EQ(radius.bottomRadius, 20) << "at most half the body's width";
    EXPECT_EQ(radius.earHeight, 30) << "ears no taller than the body";
    // Here the height sets the limit: half the width would allow 50, but the body is only 12 high.
    EXPECT_EQ(VeskSurfaceMetrics::make({100, 12, 50, 0, 0, Style::resting}, false, false).bottomRadius, 12);
}

TEST(SurfaceMetrics, AnimatedBlendsTheCorners)
{
    const SurfaceBase base{185, 32, 10, 8, 20, Style::resting};
    // At 0 and 1 the blend must equal the flag version exactly, so a finished animation does not
    // jump.
    EXPECT_EQ(VeskSurfaceMetrics::animated(base, 0, 0), VeskSurfaceMetrics::make(base, false, false));
    EXPECT_EQ(VeskSurfaceMetrics::animated(base, 1, 1), VeskSurfaceMetrics::make(base, true, true));
    const auto half = VeskSurfaceMetrics::animated(base, 0.5, 0);
    // 185 + 16 for the ears + half of the 8 for hover = 205.
    EXPECT_EQ(half.width, 205);
    // A spring's overshoot never gives impossible values.
    const auto over = VeskSurfaceMetrics::animated(base, -0.3, 1.4);
    EXPECT_GE(over.highlight, 0);
    EXPECT_LE(over.highlight, 1);
    EXPECT_GE(over.shadowRadius, 0);
}

} // namespace vesk::test::island_model_test
