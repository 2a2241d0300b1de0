/*
 * Checks how an island surface and the state around it become a base size, and how surface metrics
 * become a layout. The sizing tests fill an input through notched or floating, change the fields
 * under test, construct SurfaceSizing from it and compare the resulting base with exact numbers.
 * The rules for splitting and for the long pill are also called directly, without a sizing object.
 * The last two tests skip the surface and feed IslandLayout::compute with metrics. Only constants
 * and builders are shared, so the tests can run in any order.
 */
#include "vesk/island/layout/IslandLayout.h"
#include "vesk/island/layout/SurfaceSizing.h"
#include "vesk/island/views/ActivityViewRouting.h"

#include "island/IslandTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk::test::surface_sizing_test {

using namespace vesk;

namespace {

// A fixed instant instead of the current time keeps the order of creation dates the same on every
// run.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

// createdOffset is in seconds after t0. Tests that sort by date set it, and the others leave every
// activity at the same instant.
Activity make(const QString& id, ActivityKind kind, ActivityState state = ActivityState::active,
              ActivityCategory category = ActivityCategory::live, int createdOffset = 0)
{
    Activity a = test::islandActivity(id, kind, state, category, t0.addSecs(createdOffset));
    // Both dates are set equal, so an activity never looks updated after it was created.
    a.updatedAt = a.createdAt;
    return a;
}

// A notched screen (185 × 32) or the floating island (120 × 26 simulated notch).
SurfaceSizingInput notched(IslandSurface surface)
{
    SurfaceSizingInput in;
    in.notch = QSizeF(185, 32);
    in.source = NotchGeometry::Source::auxiliaryAreas;
    in.surface = std::move(surface);
    // A constant stands in for measuring the pill's text, so the expected pill sizes do not depend
    // on fonts. Tests that need another width replace this callback.
    in.pillWidth = [](const PillContent&) { return 182.0; };
    return in;
}

SurfaceSizingInput floating(IslandSurface surface)
{
    // Starting from the notched input carries the 182-wide pill callback over, so the two kinds of
    // input differ only in the three fields set below.
    SurfaceSizingInput in = notched(std::move(surface));
    in.notch = QSizeF(120, 26);
    in.source = NotchGeometry::Source::simulated;
    in.floatingIslandEnabled = true;
    return in;
}

// The arguments are width, height, bottom radius, ear width, ear height and style. The width is
// that of the body without its ears, which are added later when the metrics are made.
SurfaceBase base(double w, double h, double r, double ew, double eh, SurfaceBase::Style s)
{
    return SurfaceBase{w, h, r, ew, eh, s};
}

constexpr auto compact = SurfaceBase::Style::compact;
constexpr auto resting = SurfaceBase::Style::resting;
constexpr auto expanded = SurfaceBase::Style::expanded;

} // namespace

TEST(SurfaceSizing, SurfaceBasesOnTheNotchedScreen)
{
    // Left at its default kind, which is the one that gets 268 beside the notch. The copied kind
    // gets 156, so the kind alone changes the width from 453 to 341.
    HUDPresentation volume;
    HUDPresentation copied;
    copied.kind = HUDPresentation::Kind::copied;
    struct Case {
        const char* name;
        IslandSurface surface;
        SurfaceBase expected;
    };
    // Widths written as a sum depend on the notch: a drop approach is 185 + 88 = 273 wide. The
    // expanded surfaces have plain widths such as 470 or 380, with no notch term, and their own
    // heights instead of the notch's 32.
    const Case cases[] = {
        {"volume hud", IslandSurface::hud(volume), base(185 + 268, 32, 10, 8, 20, compact)},
        {"copied hud", IslandSurface::hud(copied), base(185 + 156, 32, 10, 8, 20, compact)},
        {"resting", IslandSurface::resting(), base(185, 32, 10, 8, 20, resting)},
        {"drop approach", IslandSurface::dropApproach(), base(185 + 88, 32, 10, 8, 20, compact)},
        {"drop zones", IslandSurface::dropZones(), base(470, 178, 36, 10, 24, expanded)},
        {"compact call", IslandSurface::compact(make("call", ActivityKind::call)), base(185 + 104, 32, 10, 8, 20, compact)},
        {"detail of a timer", IslandSurface::detail(make("t", ActivityKind::timer), 0), base(380, 200, 36, 10, 24, expanded)},
        {"detail of a screenshot, level 1", IslandSurface::detail(make("s", ActivityKind::screenshot), 1),
         base(620, 430, 40, 10, 24, expanded)},
        {"music home", IslandSurface::home(HomeTab::music), base(428, 181, 32, 10, 24, expanded)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SurfaceSizing(notched(c.surface)).surfaceBase(), c.expected);
        // No pill is set in these inputs, so nothing replaces the surface and both bases must
        // agree.
        EXPECT_EQ(SurfaceSizing(notched(c.surface)).islandBase(), c.expected);
    }
}

TEST(SurfaceSizing, WingsAreNeverNarrowerThanTheNotchPlus88AndNeverSplitOnANotch)
{
    // With no activities on either side the floor applies: 185 + 88 = 273.
    WingsContent empty;
    EXPECT_EQ(SurfaceSizing(notched(IslandSurface::wings(empty))).surfaceBase(), base(185 + 88, 32, 10, 8, 20, compact));

    WingsContent three;
    three.left = {make("m", ActivityKind::music, ActivityState::active, ActivityCategory::media)};
    three.right = {make("t", ActivityKind::timer), make("d", ActivityKind::download)};
    // Music 66 on the left; timer + download: 22 + 18 + 18 + 8 = 66 on the right.
    const SurfaceSizing onNotch(notched(IslandSurface::wings(three)));
    // A notch lies between the two sides, so even three activities stay in one outline. Each side
    // needs 66, which gives 185 + 66 + 66 = 317, above the floor of 273.
    EXPECT_FALSE(onNotch.splitBubble());
    EXPECT_EQ(onNotch.surfaceBase(), base(185 + 132, 32, 10, 8, 20, compact));

    // The floating island splits and takes the compact base of the main activity.
    SurfaceSizingInput in = floating(IslandSurface::wings(three));
    // The primary decides which activity stays in the main island. The timer is active, so it
    // takes the long pill: 164 wide, 26 high and with radius 13, half the height.
    in.primary = three.right[0];
    const SurfaceSizing floatingSizing(in);
    // Asserted rather than expected, because the next line dereferences the split.
    ASSERT_TRUE(floatingSizing.splitBubble());
    EXPECT_EQ(floatingSizing.splitBubble()->main.id, QStringLiteral("t"));
    EXPECT_EQ(floatingSizing.surfaceBase(), base(164, 26, 13, 8, 20, compact));
}

TEST(SurfaceSizing, SplitFallsBackFromAnUnknownMainToThePrimaryThenTheFirst)
{
    WingsContent w;
    // The call is created at second 5 and the music at second 1. If dates decided across
    // categories, the music would come first, so the later check that the call leads proves that
    // the category counts more.
    w.left = {make("a", ActivityKind::call, ActivityState::active, ActivityCategory::critical, 5)};
    w.right = {make("b", ActivityKind::music, ActivityState::active, ActivityCategory::media, 1)};
    const IslandSurface s = IslandSurface::wings(w);

    // No activity has the id "gone", so the choice moves on to the primary, b. The activity that
    // was not chosen becomes the bubble.
    auto split = SurfaceSizing::splitActivity(s, w.right[0], QStringLiteral("gone"));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->main.id, QStringLiteral("b"));
    EXPECT_EQ(split->bubble.id, QStringLiteral("a"));

    // With neither a known id nor a primary, the first activity of the split order becomes the
    // main one.
    split = SurfaceSizing::splitActivity(s, std::nullopt, QStringLiteral("gone"));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->main.id, QStringLiteral("a")); // critical sorts first
    EXPECT_EQ(split->bubble.id, QStringLiteral("b"));

    // An id that is found wins over the sort order: b becomes the main activity although a sorts
    // first.
    split = SurfaceSizing::splitActivity(s, std::nullopt, QStringLiteral("b"));
    EXPECT_EQ(split->main.id, QStringLiteral("b"));

    // A split needs one activity for the island and one for the bubble, so a single activity gives
    // no result.
    WingsContent one;
    one.left = {make("a", ActivityKind::call)};
    EXPECT_FALSE(SurfaceSizing::splitActivity(IslandSurface::wings(one), std::nullopt, std::nullopt));
}

// Transient and notification share rank 3, so a comparison of dates across them would not be a
// strict weak ordering. The order must not depend on the input's dates across those categories,
// only within each one.
TEST(SurfaceSizing, SplitOrderIsDeterministicForCategoriesThatShareARank)
{
    const Activity transientLate = make("tl", ActivityKind::screenshot, ActivityState::active, ActivityCategory::transient, 30);
    const Activity transientEarly = make("te", ActivityKind::screenshot, ActivityState::active, ActivityCategory::transient, 10);
    const Activity notification = make("n", ActivityKind::notification, ActivityState::active, ActivityCategory::notification, 20);
    // This one has the latest date of the four, 99, yet must come out first below. Its category
    // ranks ahead, and dates are not compared across ranks.
    const Activity live = make("l", ActivityKind::timer, ActivityState::active, ActivityCategory::live, 99);

    auto ids = [](const QList<Activity>& list) {
        QStringList out;
        for (const auto& a : list)
            out << a.id;
        return out;
    };
    // Either order of a transient and a notification keeps the merged order.
    EXPECT_EQ(ids(SurfaceSizing::splitOrder({transientEarly, notification})), QStringList({"te", "n"}));
    // The notification from second 20 stays ahead of the transient from second 10. Between these
    // two categories the input order decides, and sorting by date would swap them.
    EXPECT_EQ(ids(SurfaceSizing::splitOrder({notification, transientEarly})), QStringList({"n", "te"}));
    // Within the transients the earlier comes first, in the places the transients hold; the
    // notification keeps its place between them.
    EXPECT_EQ(ids(SurfaceSizing::splitOrder({transientLate, notification, transientEarly, live})),
              QStringList({"l", "te", "n", "tl"}));
    // The same input always gives the same order.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ids(SurfaceSizing::splitOrder({transientLate, notification, transientEarly, live})),
                  QStringList({"l", "te", "n", "tl"}));
}

// Only the height is compared, since the tabs differ in how much content they hold. Each case
// starts from a fresh input, so a tweak cannot leak into the next one.
TEST(SurfaceSizing, HomeHeightsByTab)
{
    // The tweak runs on the input before SurfaceSizing is built from it. Both parameters that take
    // callables are generic, so each case can pass its own lambda.
    auto home = [](HomeTab tab, auto tweak) {
        SurfaceSizingInput in = notched(IslandSurface::home(tab));
        tweak(in);
        return SurfaceSizing(in).surfaceBase().height;
    };
    EXPECT_EQ(home(HomeTab::music, [](auto&) {}), 181);
    // A last played track makes the idle music tab 17 higher, from 181 to 198.
    EXPECT_EQ(home(HomeTab::music, [](auto& in) { in.hasLastPlayedTrack = true; }), 198);
    EXPECT_EQ(home(HomeTab::timer, [](auto&) {}), 207);
    // A running timer makes the tab lower, not higher: 194 instead of 207.
    EXPECT_EQ(home(HomeTab::timer, [](auto& in) { in.hasTimer = true; }), 194);
    // None and one notification give the same 198, so the first one needs no extra room.
    EXPECT_EQ(home(HomeTab::activity, [](auto& in) { in.notificationCount = 0; }), 198);
    EXPECT_EQ(home(HomeTab::activity, [](auto& in) { in.notificationCount = 1; }), 198);
    // The growth is not proportional to the count: going from 1 to 3 adds 90, while going from 3
    // to 7 adds only 66.
    EXPECT_EQ(home(HomeTab::activity, [](auto& in) { in.notificationCount = 3; }), 288);
    EXPECT_EQ(home(HomeTab::activity, [](auto& in) { in.notificationCount = 7; }), 354);
    // One current notification gives 198 on its own. Two earlier ones, with the earlier list open
    // for this tab, raise it by 24 to 222.
    EXPECT_EQ(home(HomeTab::activity, [](auto& in) {
                  in.notificationCount = 1;
                  in.earlierCount = 2;
                  in.showingEarlier = {HomeTab::activity};
              }),
              222);
    // The callback is asked with a flag that says whether earlier entries are showing. Here the
    // flag is false, so it answers 96, and the tab still comes out at 198.
    EXPECT_EQ(home(HomeTab::clipboard, [](auto& in) {
                  in.clipboardTabHeight = [](bool earlier) { return earlier ? 300.0 : 96.0; };
              }),
              198);
    // Listing the tab in showingEarlier turns the flag to true. The callback then answers 300 and
    // the tab becomes 360 high.
    EXPECT_EQ(home(HomeTab::clipboard, [](auto& in) {
                  in.clipboardTabHeight = [](bool earlier) { return earlier ? 300.0 : 96.0; };
                  in.showingEarlier = {HomeTab::clipboard};
              }),
              360);
}

TEST(SurfaceSizing, LongFloatingPillQualification)
{
    struct Case {
        const char* name;
        Activity activity;
        bool longPill;
    };
    // The same kind and state as the plain "music visible" case, which does not qualify. The
    // re-announcing flag alone makes the difference.
    Activity reannouncing = make("m", ActivityKind::music, ActivityState::visible);
    reannouncing.reannouncing = true;
    const Case cases[] = {
        {"timer visible", make("t", ActivityKind::timer, ActivityState::visible), false},
        {"timer idle", make("t", ActivityKind::timer, ActivityState::idle), true},
        {"timer returning", make("t", ActivityKind::timer, ActivityState::returning), true},
        {"music visible", make("m", ActivityKind::music, ActivityState::visible), false},
        {"music re-announcing", reannouncing, true},
        {"music active", make("m", ActivityKind::music, ActivityState::active), true},
        {"music missed", make("m", ActivityKind::music, ActivityState::missed), false},
        {"download emerging", make("d", ActivityKind::download, ActivityState::emerging(EmergeBeat::signal)), true},
        {"call active", make("c", ActivityKind::call, ActivityState::active), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SurfaceSizing::takesLongPill(c.activity), c.longPill);
        const SurfaceSizing s(floating(IslandSurface::compact(c.activity)));
        // The width 164 marks the long pill. Comparing it with the same flag ties the static rule
        // to the size that is really used, so the two cannot drift apart.
        EXPECT_EQ(s.surfaceBase().width == 164, c.longPill);
    }
    // A missed music activity falls through to its compact surface for a 64-wide notch.
    const SurfaceSizing missed(floating(IslandSurface::compact(make("m", ActivityKind::music, ActivityState::missed))));
    // 64 + 88 = 152 wide, which is narrower than the 164 of the long pill.
    EXPECT_EQ(missed.surfaceBase(), base(64 + 88, 26, 10, 8, 20, compact));
    // A compact activity without compact presentation rests at the notch's own width, not 64.
    const SurfaceSizing early(floating(IslandSurface::compact(make("m", ActivityKind::music, ActivityState::visible))));
    EXPECT_EQ(early.surfaceBase(), base(120, 26, 10, 8, 20, resting));
}

TEST(SurfaceSizing, FloatingRestingIslandIsACircleOnlyInQuietPhases)
{
    SurfaceSizingInput in = floating(IslandSurface::resting());
    EXPECT_EQ(SurfaceSizing(in).surfaceBase(), base(120, 26, 10, 8, 20, resting));
    // In a quiet phase the width shrinks to the height, 26, and the radius becomes half of that,
    // 13, which makes a circle.
    in.quietPhase = 1;
    EXPECT_EQ(SurfaceSizing(in).surfaceBase(), base(26, 26, 13, 8, 20, resting));
    // The notched island never becomes a circle.
    SurfaceSizingInput n = notched(IslandSurface::resting());
    n.quietPhase = 2;
    EXPECT_EQ(SurfaceSizing(n).surfaceBase().width, 185);
}

TEST(SurfaceSizing, AlertPillTakesTheIslandOnlyOnTheFloatingIslandOutsideExpandedSurfaces)
{
    PillPresentation engine;
    engine.sourceKey = QStringLiteral("airdrop");
    engine.symbol = QStringLiteral("checkmark");
    engine.title = QStringLiteral("Sent");

    // Records which pill the tap callback hands over. The lambda below refers to this variable, so
    // it must be declared before the sizing and outlive it.
    std::optional<PillPresentation> opened;
    IslandActions actions;
    actions.openLegacyPill = [&](const PillPresentation& p) { opened = p; };

    SurfaceSizingInput in = floating(IslandSurface::resting());
    // The second argument says whether the pill is already leaving. With false it may take the
    // island.
    in.pill = IslandPill::legacy(engine, false);
    const SurfaceSizing s(in, actions);
    ASSERT_TRUE(s.alertPill());
    // The width 182 comes from the callback in notched. The radius 22 is half the pill's height of
    // 44, which gives round ends.
    EXPECT_EQ(s.islandBase(), base(182, 44, 22, 8, 20, compact));
    s.alertPill()->onTap();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id, engine.id);

    // Narrow pills still cover the notch.
    in.pillWidth = [](const PillContent&) { return 50.0; };
    // The larger of the pill's 50 and the notch's 120 wins.
    EXPECT_EQ(SurfaceSizing(in).islandBase().width, 120);

    // A leaving engine pill, expanded surfaces and the notched island have none.
    in.pill = IslandPill::legacy(engine, true);
    EXPECT_FALSE(SurfaceSizing(in).alertPill());
    // The pill is set back to one that is not leaving. In the loop below the surface is then the
    // only thing that can keep it away.
    in.pill = IslandPill::legacy(engine, false);
    for (const IslandSurface& surface : {IslandSurface::detail(make("t", ActivityKind::timer), 0),
                                         IslandSurface::home(HomeTab::music), IslandSurface::dropZones()}) {
        in.surface = surface;
        EXPECT_FALSE(SurfaceSizing(in).alertPill());
        // The height 44 belongs to the alert pill, so any other height shows that the surface
        // keeps its own size.
        EXPECT_NE(SurfaceSizing(in).islandBase().height, 44);
    }
    SurfaceSizingInput n = notched(IslandSurface::resting());
    n.pill = IslandPill::legacy(engine, false);
    EXPECT_FALSE(SurfaceSizing(n).alertPill());

    // An activity's pill shows in the neck beat, visible or completed.
    in.surface = IslandSurface::resting();
    in.pill = IslandPill::ofActivity(make("d", ActivityKind::download, ActivityState::emerging(EmergeBeat::signal)));
    EXPECT_FALSE(SurfaceSizing(in).alertPill());
    in.pill = IslandPill::ofActivity(make("d", ActivityKind::download, ActivityState::emerging(EmergeBeat::neck)));
    EXPECT_TRUE(SurfaceSizing(in).alertPill());
}

TEST(SurfaceSizing, LayoutFramesFollowTheOutlineNotThePress)
{
    IslandLayoutInput in;
    in.notchHeight = 32;
    // Made with hover and press both on: the body grows from 185 to 193 and the two ears of 8
    // bring the width to 209, while the height goes from 32 to 35.
    in.metrics = VeskSurfaceMetrics::make(SurfaceBase{185, 32, 10, 8, 20, SurfaceBase::Style::compact}, true, true);
    // Current and target metrics are the same, so the layout is computed for an island at rest
    // between two sizes.
    in.targetMetrics = in.metrics;
    in.absorb = 1;
    in.pluckStretch = 0.5;
    const IslandLayout layout = IslandLayout::compute(in);
    // Hover growth is part of the frame; the press scale, absorb and stretch are drawn inside it.
    EXPECT_EQ(layout.islandFrame, QRectF(380 - (201 + 8) / 2.0, 0, 201 + 8, 35));
    EXPECT_NE(layout.surface.frame(), layout.islandFrame);
    // The content gets the outline without its ears: 209 - 16 = 193.
    EXPECT_DOUBLE_EQ(layout.contentRect.width(), 201 + 8 - 16);
}

// Animated values and measured sizes feed the layout, and a single NaN or infinity would spread
// through the arithmetic into every rectangle. Nearly every number here is therefore bad at once.
TEST(SurfaceSizing, LayoutStaysFiniteForNonFiniteInput)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    IslandLayoutInput in;
    in.notchHeight = nan;
    in.quietCollapse = nan;
    in.arrival = inf;
    in.horizontalNudge = inf;
    in.metrics.width = nan;
    in.metrics.height = inf;
    // Finite but impossible, so a check for NaN alone would let it through. The resulting radius
    // must still be at least 0.
    in.metrics.bottomRadius = -5;
    in.metrics.earWidth = nan;
    in.metrics.scale = nan;
    in.targetMetrics = in.metrics;
    in.swipeStretch = nan;
    in.bubble = IslandLayoutInput::Bubble{false, nan, nan};
    in.pill = IslandLayoutInput::Pill{QSizeF(nan, 44), {LayerEffect{.scaleX = nan, .blur = inf}}};
    in.neck = IslandLayoutInput::Neck{QSizeF(inf, nan), nan};
    const IslandLayout layout = IslandLayout::compute(in);
    // All four numbers are checked, because a rectangle can have a valid size at a position that
    // is not finite.
    auto finite = [](const QRectF& r) {
        return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
    };
    EXPECT_TRUE(finite(layout.islandFrame));
    EXPECT_TRUE(finite(layout.contentRect));
    EXPECT_TRUE(finite(layout.islandRect));
    // The neck is optional in the layout. It can be dereferenced here because the input above
    // supplies one, even though its numbers are bad.
    EXPECT_TRUE(finite(layout.neck->rect));
    EXPECT_GE(layout.surfaceRadius, 0);
    EXPECT_TRUE(std::isfinite(layout.canvasOpacity));
}

} // namespace vesk::test::surface_sizing_test
