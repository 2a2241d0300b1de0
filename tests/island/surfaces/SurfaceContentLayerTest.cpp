/*
 * Checks how the island's content is identified, swapped and animated. The SurfaceContent
 * functions give a surface its identity and its transition; a SurfaceContentLayer compares
 * identities and either updates the widget it has or makes a new one while the old one animates
 * out. A ManualEngine moves time by hand, and the event loop is run where leaving content has to
 * be dropped. The last test covers makeSurfaceView, which takes its views from what was registered
 * in IslandViews.
 */
#include "island/IslandTestSupport.h"
#include "vesk/island/surfaces/SurfaceContentLayer.h"
#include "vesk/island/surfaces/TimedViewStates.h"
#include "vesk/island/views/IslandViews.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesk::test::surface_content_layer_test {

using namespace vesk;
using test::ManualEngine;

namespace {

Activity make(const QString& id, ActivityKind kind)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.state = ActivityState::active;
    return a;
}

} // namespace

TEST(SurfaceContent, Identities)
{
    const IslandSurface compact = IslandSurface::compact(make("m", ActivityKind::music));
    EXPECT_EQ(SurfaceContent::identity(compact, std::nullopt, std::nullopt), compact.identity());
    // An alert takes over the identity completely: the compact surface's own key is no longer part
    // of it.
    EXPECT_EQ(SurfaceContent::identity(compact, QStringLiteral("x"), std::nullopt), QStringLiteral("alert-x"));
    WingsContent w;
    w.left = {make("a", ActivityKind::music)};
    w.right = {make("b", ActivityKind::call)};
    // The pair's first activity is "b", and its id is what gets appended to the wings' identity.
    const SplitPair split{w.right[0], w.left[0]};
    EXPECT_EQ(SurfaceContent::identity(IslandSurface::wings(w), std::nullopt, split),
              IslandSurface::wings(w).identity() + QStringLiteral("|b"));
}

TEST(SurfaceContent, TransitionsBySurfaceAndIsland)
{
    HUDPresentation hud;
    const auto detail = IslandSurface::detail(make("t", ActivityKind::timer), 0);
    const auto compact = IslandSurface::compact(make("t", ActivityKind::timer));
    // A head-up display uses the quick transition whatever the island.
    EXPECT_EQ(SurfaceContent::transitionFor(IslandSurface::hud(hud), true, false), BlurScaleFade::quickTransition(false));
    // The three numbers are blur, scale and opacity: this starts blurred by 4, at 90 % size and
    // invisible.
    EXPECT_EQ(SurfaceContent::transitionFor(IslandSurface::hud(hud), false, false).insertionFrom,
              (BlurScaleFade{4, 0.9, 0}));
    // Expanded content comes in from 85 % opacity at full size and leaves blurred and shrunk.
    const auto content = SurfaceContent::transitionFor(detail, false, false);
    EXPECT_EQ(content.insertionFrom, (BlurScaleFade{0, 1, 0.85}));
    EXPECT_EQ(content.removalTo, (BlurScaleFade{24, 0.4, 0}));
    EXPECT_EQ(content.insertionAnimation, TimedViewStates::contentInSpring());
    // For a compact surface the second flag decides: set, it uses the same transition as expanded
    // content; clear, it uses the notch's own.
    EXPECT_EQ(SurfaceContent::transitionFor(compact, true, false), content); // the floating island
    EXPECT_EQ(SurfaceContent::transitionFor(compact, false, false), BlurScaleFade::notchContentTransition());
    const auto reduced = SurfaceContent::transitionFor(detail, false, true);
    // Reduced motion drops the blur and nearly all of the scaling, leaving a fade from 98 % size.
    // The compact surface starts from the same values.
    EXPECT_EQ(reduced.insertionFrom, (BlurScaleFade{0, 0.98, 0}));
    EXPECT_EQ(reduced.insertionAnimation, VeskMotion::reduced);
    EXPECT_EQ(SurfaceContent::transitionFor(compact, false, true).insertionFrom, (BlurScaleFade{0, 0.98, 0}));

    // Growing needs the first two flags set and the third clear; the two checks below each change
    // one of them.
    EXPECT_TRUE(SurfaceContent::growsWithSurface(true, true, false));
    EXPECT_FALSE(SurfaceContent::growsWithSurface(true, true, true));
    EXPECT_FALSE(SurfaceContent::growsWithSurface(true, false, false));
}

TEST(SurfaceContent, ANewIdentityReplacesTheContentTheSameOneUpdatesIt)
{
    ManualEngine e;
    QGraphicsScene scene;
    auto* surface = new QGraphicsRectItem;
    scene.addItem(surface);
    SurfaceContentLayer layer(surface, &e.engine);

    int made = 0, updated = 0;
    // The two counters tell the cases apart: a replacement raises made, an update in place raises
    // updated.
    auto spec = [&](const QString& id) {
        SurfaceContentLayer::Spec s;
        s.identity = id;
        s.make = [&]() -> QWidget* {
            ++made;
            return new QWidget;
        };
        s.update = [&](QWidget*) { ++updated; };
        return s;
    };
    const auto transition = SurfaceContent::contentTransition(false);
    // The last flag is false, so the first content is set without animation. Its widget gets its
    // size from the layout call that follows.
    layer.set(spec("a"), transition, VeskMotion::standard, false);
    layer.layout(QRectF(100, 0, 200, 100), GrowWithSurface{});
    QWidget* first = layer.current();
    ASSERT_TRUE(first);
    EXPECT_EQ(layer.currentProxy()->widget()->size(), QSize(200, 100));

    layer.set(spec("a"), transition, VeskMotion::standard, true);
    EXPECT_EQ(layer.current(), first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(updated, 1);

    layer.set(spec("b"), transition, VeskMotion::standard, true);
    // The old widget is still leaving, so both exist at once and a different address does mean a
    // different widget.
    EXPECT_NE(layer.current(), first);
    EXPECT_EQ(layer.entryCount(), 2u); // the old one still leaving
    // No frame has run yet, so this is the opacity the content transition starts from.
    EXPECT_NEAR(layer.currentEffect().opacity, 0.85, 1e-9);
    // Long enough for both springs to settle. The event loop then runs, in case the old content's
    // removal is waiting there.
    e.runFor(1.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(layer.entryCount(), 1u);
    EXPECT_EQ(layer.currentIdentity(), QStringLiteral("b"));
    EXPECT_NEAR(layer.currentEffect().opacity, 1, 1e-6);

    // Growing content is scaled about the top centre while its surface is smaller.
    layer.layout(QRectF(100, 0, 200, 100), GrowWithSurface{QSizeF(100, 100), QSizeF(200, 100), true});
    // The surface is 100 wide against a full 200, hence a scale of 0.5. The transform includes the
    // position as well: the widget's top centre (100, 0) maps to 100 + 200 / 2 = 200.
    const QTransform t = layer.currentProxy()->transform();
    EXPECT_NEAR(t.m11(), 0.5, 1e-9);
    EXPECT_NEAR(t.map(QPointF(100, 0)).x(), 200, 1e-9); // the widget's top centre stays
}

// The content-out spring passes its end, and the leaving content goes there while it still moves:
// when it was the last thing of the content to move, no frame follows to tell so; the layer does.
TEST(SurfaceContent, LeavingContentDroppedMidSpringTellsTheAnimationsEnd)
{
    ManualEngine e;
    QGraphicsScene scene;
    auto* surface = new QGraphicsRectItem;
    scene.addItem(surface);
    SurfaceContentLayer layer(surface, &e.engine);
    int ended = 0;
    layer.onAnimationEnd = [&] { ++ended; };
    auto spec = [](const QString& id) {
        SurfaceContentLayer::Spec s;
        s.identity = id;
        s.make = []() -> QWidget* { return new QWidget; };
        return s;
    };
    auto transition = SurfaceContent::contentTransition(false);
    transition.insertionAnimation = Animation::linear(0.1); // in before the old one has left
    layer.set(spec("a"), transition, VeskMotion::standard, false);
    layer.set(spec("b"), transition, VeskMotion::standard, true);

    std::size_t movingBeforeTheDrop = 0;
    // The time limit of 3 seconds ends the loop if the old content is not dropped, and the ASSERT
    // below then reports it.
    while (layer.entryCount() == 2 && e.now < 3) {
        // The frame itself must not report the end. The check on ended comes before the event loop
        // runs, so the report has to arrive with the drop.
        e.at(e.now + 1.0 / 60);
        EXPECT_EQ(ended, 0);
        // Read before the event loop runs, so on the last turn it holds the number still moving
        // just before the drop.
        movingBeforeTheDrop = e.engine.movingCount();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(layer.entryCount(), 1u);
    ASSERT_EQ(movingBeforeTheDrop, 1u) << "the leaving spring still moved when it went";
    EXPECT_FALSE(layer.isAnimating());
    // Exactly one report: neither lost with the dropped spring nor given twice.
    EXPECT_EQ(ended, 1);
}

TEST(SurfaceContent, PlaceholderSurfaceViewsUntilTheAreasRegister)
{
    // Nothing is registered yet. The head-up display still gets a view, while home gives a null
    // pointer, so callers must expect one.
    IslandViews views;
    HUDPresentation hud;
    auto view = makeSurfaceView(views, SurfaceViewInput{IslandSurface::hud(hud), QSizeF(185, 32)}, {});
    EXPECT_TRUE(view);
    EXPECT_FALSE(makeSurfaceView(views, SurfaceViewInput{IslandSurface::home(HomeTab::music), QSizeF(185, 32)}, {}));

    // The using declaration keeps the base class's other update overloads visible; overriding one
    // of them would otherwise hide the rest.
    class Home final : public IslandSurfaceView {
    public:
        void update(const SurfaceViewInput&) override {}
        using IslandSurfaceView::update;
    };
    IslandViewSet set;
    set.surfaces.home = [](const SurfaceViewInput&) { return std::make_unique<Home>(); };
    views.merge(std::move(set));
    // The cast shows that the registered maker was used. The temporary owner lives to the end of
    // the whole expression, so the raw pointer is still valid inside it.
    EXPECT_TRUE(dynamic_cast<Home*>(
        makeSurfaceView(views, SurfaceViewInput{IslandSurface::home(HomeTab::timer), {}}, {}).get()));
}

} // namespace vesk::test::surface_content_layer_test
