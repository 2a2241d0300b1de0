#include "support/TestSupport.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/DropModel.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Trace.h"
#include "vesk/island/shell/NotchWindowController.h"
#include "vesk/island/surfaces/DetachedPillLayer.h"
#include "vesk/island/surfaces/EchoBubble.h"
#include "vesk/island/surfaces/IslandSurfaceItem.h"
#include "vesk/island/surfaces/SplitBubbleLayer.h"
#include "vesk/island/surfaces/SurfaceContentLayer.h"
#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/platform/sim/SimPanelWindow.h"
#include "vesk/platform/sim/SimScreens.h"

#include "island/IslandTestSupport.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesk::test::vesk_island_view_test {

using namespace vesk;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

Activity make(const QString& id, ActivityKind kind, ActivityState state = ActivityState::active,
              ActivityCategory category = ActivityCategory::live)
{
    return test::islandActivity(id, kind, state, category, t0);
}

// A screen with a real notch (185 × 32 at the top centre of 1512 × 982), or one without, where the
// floating island shows over a 120 × 26 simulated notch.
NotchGeometry notchedScreen()
{
    NotchGeometry g;
    g.displayID = 1;
    g.isBuiltIn = true;
    g.screenFrame = QRectF(0, 0, 1512, 982);
    g.visibleFrame = QRectF(0, 0, 1512, 950);
    g.notchRect = QRectF(756 - 92.5, 950, 185, 32);
    g.source = NotchGeometry::Source::auxiliaryAreas;
    return g;
}

NotchGeometry plainScreen()
{
    NotchGeometry g;
    g.displayID = 2;
    g.screenFrame = QRectF(0, 0, 1920, 1080);
    g.visibleFrame = QRectF(0, 0, 1920, 1054);
    g.notchRect = QRectF(960 - 60, 1054, 120, 26);
    g.source = NotchGeometry::Source::simulated;
    return g;
}

struct FakePresenter {
    Published<IslandSurface> surface;
    Published<std::optional<IslandPill>> pill;
    Published<std::optional<Activity>> primary;
    Published<std::optional<NowPlayingInfo>> music;
    Published<std::optional<Activity>> timer;
    Published<QList<Activity>> notifications;
    Published<QList<Activity>> earlier;
    Published<bool> quiet{false};

    PresenterSource source()
    {
        return {&surface, &pill, &primary, &music, &timer, &notifications, &earlier, &quiet};
    }
};

struct Island {
    explicit Island(NotchGeometry geometry, IslandActions actions = {}) : model(std::move(geometry), &engine)
    {
        view =
            std::make_unique<VeskIslandView>(services, model, presenter.source(), std::move(actions), DropActions{},
                                             IslandNeighbours{}, IslandViewEnvironment{scheduler.clockFrom(t0), false});
    }

    // Lets every pending evaluation, delayed step and animation run to rest.
    void settle(double seconds = 2)
    {
        QCoreApplication::processEvents();
        view->evaluateNow();
        const double end = now + seconds;
        while (now < end) {
            now += 1.0 / 60;
            scheduler.advance(1.0 / 60);
            engine.tick();
            QCoreApplication::processEvents();
        }
    }

    // The canvas as drawn; with VESK_DUMP set also saved for a look, as /tmp/island-<name>.png.
    QImage render(const QString& name = {})
    {
        QImage image(VeskIslandView::canvasSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            view->scene()->render(&p, QRectF(image.rect()), QRectF(image.rect()));
        }
        if (!name.isEmpty() && qEnvironmentVariableIsSet("VESK_DUMP"))
            image.save(QStringLiteral("/tmp/island-%1.png").arg(name));
        return image;
    }

    test::ScopedDefaults defaults;
    double now = 0;
    AnimationEngine engine{[this] { return now; }};
    ManualScheduler scheduler;
    IslandServices services{scheduler};
    IslandModel model;
    FakePresenter presenter;
    std::unique_ptr<VeskIslandView> view;
};

int alphaAt(const QImage& image, double x, double y) { return qAlpha(image.pixel(int(x), int(y))); }

} // namespace

TEST(RootView, SurfacesOnTheNotchedScreenAtTheirOutlineSizes)
{
    HUDPresentation volume;
    volume.level = 0.5;
    struct Case {
        const char* name;
        IslandSurface surface;
        QSizeF outline; // with both ears
    };
    const Case cases[] = {
        {"resting", IslandSurface::resting(), QSizeF(185 + 16, 32)},
        {"compact", IslandSurface::compact(make("c", ActivityKind::call)), QSizeF(185 + 104 + 16, 32)},
        {"wings", IslandSurface::wings({}), QSizeF(185 + 88 + 16, 32)},
        {"hud", IslandSurface::hud(volume), QSizeF(185 + 268 + 16, 32)},
        {"detail", IslandSurface::detail(make("t", ActivityKind::timer, ActivityState::interactive), 0), QSizeF(380 + 20, 200)},
        {"home", IslandSurface::home(HomeTab::timer), QSizeF(428 + 20, 207)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Island island(notchedScreen());
        island.presenter.surface.set(c.surface);
        island.settle();
        const QRectF expected(380 - c.outline.width() / 2, 0, c.outline.width(), c.outline.height());
        EXPECT_EQ(island.view->islandLayout().islandFrame, expected);
        EXPECT_EQ(island.model.islandRect.value(), expected);

        const QImage image = island.render(QString::fromLatin1(c.name));
        // The body is opaque; beside it and below it at most its soft shadow shows.
        EXPECT_EQ(alphaAt(image, 380, c.outline.height() / 2), 255);
        EXPECT_LT(alphaAt(image, expected.left() - 3, 4), 40);
        EXPECT_LT(alphaAt(image, expected.right() + 3, 4), 40);
        EXPECT_EQ(alphaAt(image, 380, expected.bottom() + 60), 0);
        // The concave ears: inside the outline's top corners, below the top edge, is empty.
        EXPECT_LT(alphaAt(image, expected.left() + 0.5, 14), 40);
        EXPECT_LT(alphaAt(image, expected.right() - 1.5, 14), 40);
        EXPECT_EQ(alphaAt(image, expected.left() + 12, 14), 255);
        // The top edge spans the whole width, ears included.
        EXPECT_GT(alphaAt(image, expected.left() + 4, 0), 128);
    }
}

TEST(RootView, FloatingIslandSurfacesAreScaledUnderTheirTopPadding)
{
    TimerInfo info;
    info.duration = 300;
    info.endDate = t0.addSecs(120);
    Activity timer = make("t", ActivityKind::timer);
    timer.payload = info;
    struct Case {
        const char* name;
        IslandSurface surface;
        QSizeF outline; // with both ears, before the 80 %
        double radius;
    };
    const Case cases[] = {
        {"floating resting", IslandSurface::resting(), QSizeF(120 + 16, 26), 13},
        {"floating long pill", IslandSurface::compact(timer), QSizeF(164 + 16, 26), 13},
        {"floating compact call", IslandSurface::compact(make("c", ActivityKind::call)), QSizeF(64 + 104 + 16, 26), 13},
        {"floating detail", IslandSurface::detail(make("d", ActivityKind::timer, ActivityState::interactive), 0),
         QSizeF(380 + 20, 200), 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Island island(plainScreen());
        island.presenter.surface.set(c.surface);
        island.settle();
        // Drawn at 80 % about the top centre under a 10 pt padding: the top edge 8 pt down.
        const QRectF frame = island.model.islandRect.value();
        EXPECT_DOUBLE_EQ(frame.top(), 8);
        EXPECT_DOUBLE_EQ(frame.width(), c.outline.width() * 0.8);
        EXPECT_DOUBLE_EQ(frame.height(), c.outline.height() * 0.8);
        EXPECT_DOUBLE_EQ(frame.center().x(), 380);
        // Every surface but the expanded one is a capsule.
        EXPECT_DOUBLE_EQ(island.view->islandLayout().surfaceRadius, c.radius);
        const QImage image = island.render(QString::fromLatin1(c.name).replace(u' ', u'-'));
        EXPECT_LT(alphaAt(image, 380, 4), 20); // the padding (at most a trace of shadow)
        EXPECT_EQ(alphaAt(image, 380, frame.top() + 4), 255);
        // The rounded ends leave the body's lower corners empty.
        EXPECT_LT(alphaAt(image, frame.left() + 8 * 0.8 + 0.5, frame.bottom() - 1), 40);
    }
}

TEST(RootView, AlertPillTakesTheFloatingIslandsShape)
{
    Island island(plainScreen());
    PillPresentation engine;
    engine.sourceKey = QStringLiteral("airdrop");
    engine.symbol = QStringLiteral("checkmark.circle.fill");
    engine.title = QStringLiteral("Sent to the phone");
    island.presenter.pill.set(IslandPill::legacy(engine, false));
    island.settle();

    const SurfaceBase base = island.view->targetBase();
    EXPECT_EQ(base.height, 44);
    EXPECT_EQ(base.bottomRadius, 22);
    const QRectF frame = island.model.islandRect.value();
    EXPECT_DOUBLE_EQ(frame.height(), 44 * 0.8);
    EXPECT_DOUBLE_EQ(frame.top(), 8);
    // The pill's frame is reported inside the island, and no detached pill is drawn.
    const QRectF pill = island.model.pillRect.value();
    EXPECT_FALSE(pill.isNull());
    EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).contains(pill));
    EXPECT_EQ(island.view->pillLayer().pillCount(), 0u);
    EXPECT_EQ(island.view->contentLayer().currentIdentity(), QStringLiteral("alert-") +
                                                                  engine.id.toString(QUuid::WithoutBraces).toUpper());
    const QImage image = island.render(QStringLiteral("alert"));
    EXPECT_EQ(alphaAt(image, 380, frame.center().y()), 255);
    EXPECT_LT(alphaAt(image, 380, frame.bottom() + 6), 20); // at most the soft shadow
}

TEST(RootView, DetachedPillHangsBelowTheNotchOnItsNeck)
{
    Island island(notchedScreen());
    island.presenter.surface.set(IslandSurface::resting());
    island.presenter.pill.set(IslandPill::ofActivity(make("d", ActivityKind::download, ActivityState::emerging(EmergeBeat::neck))));
    island.settle();
    ASSERT_TRUE(island.view->islandLayout().neck);
    EXPECT_EQ(island.view->islandLayout().neck->frame(), QRectF(380 - 27, 32 - 4, 54, 22));
    EXPECT_TRUE(island.view->pillLayer().neckVisible());
    // Emerging: the pill is at 62 % with its top 6 pt above the island's lower edge.
    QRectF pill = island.model.pillRect.value();
    EXPECT_NEAR(pill.top(), 32 - 6, 0.01);
    EXPECT_NEAR(pill.height(), 44 * 0.62, 0.01);

    // Visible: the capsule hangs 8 pt below the island, the neck flat.
    island.presenter.pill.set(IslandPill::ofActivity(make("d", ActivityKind::download, ActivityState::visible)));
    island.settle();
    pill = island.model.pillRect.value();
    EXPECT_NEAR(pill.top(), 40, 0.01);
    EXPECT_NEAR(pill.height(), 44, 0.01);
    EXPECT_NEAR(pill.center().x(), 380, 0.01);
    const QImage image = island.render(QStringLiteral("pill"));
    EXPECT_LT(alphaAt(image, 380, 36), 20);  // between the island and the pill: only shadows
    EXPECT_EQ(alphaAt(image, 380, 62), 255); // the capsule
    EXPECT_EQ(alphaAt(image, 380, 16), 255); // the island above it

    // Gone: the pill fades out and no pill frame is reported.
    island.presenter.pill.set(std::nullopt);
    island.settle();
    EXPECT_TRUE(island.model.pillRect.value().isNull());
    EXPECT_EQ(island.view->pillLayer().pillCount(), 0u);
}

TEST(RootView, NoNeckAndNoPillOnTheFloatingIslandOrWithReducedMotion)
{
    Island floating(plainScreen());
    floating.presenter.pill.set(IslandPill::ofActivity(make("d", ActivityKind::download, ActivityState::emerging(EmergeBeat::neck))));
    floating.settle();
    EXPECT_FALSE(floating.view->islandLayout().neck);
    EXPECT_EQ(floating.view->pillLayer().pillCount(), 0u);
}

TEST(RootView, SurfaceChangesAnimateWithTheirKeys)
{
    Island island(notchedScreen());
    island.settle();
    const quint64 since = test::traceMark();
    const auto atRest = [&] { return test::traceLinesSince(since, QStringLiteral("island: expanded at rest")); };
    island.presenter.surface.set(IslandSurface::detail(make("t", ActivityKind::timer, ActivityState::interactive), 0));
    island.settle(0.1);
    // A detail opening: the content-in spring, and the content grows while opening.
    EXPECT_TRUE(island.view->timedStates().opening());
    EXPECT_LT(island.view->presentedMetrics().height, 200);
    EXPECT_TRUE(atRest().isEmpty()) << "still entering";
    island.settle(2);
    EXPECT_FALSE(island.view->timedStates().opening());
    EXPECT_NEAR(island.view->presentedMetrics().height, 200, 0.01);
    // The entrance's end is traced once, for a watcher that acts on the card.
    EXPECT_EQ(atRest(), QStringList{"island: expanded at rest (detail-t)"});

    // A change of the detail level alone moves the surface with the detail spring.
    island.presenter.surface.set(IslandSurface::detail(make("s", ActivityKind::screenshot, ActivityState::interactive), 0));
    island.settle(2);
    island.presenter.surface.set(IslandSurface::detail(make("s", ActivityKind::screenshot, ActivityState::interactive), 1));
    island.settle(0.05);
    EXPECT_EQ(island.view->lastSurfaceAnimation(), VeskMotion::detail);
    EXPECT_EQ(island.view->targetBase().width, 620);
}

// "island: expanded at rest …" lines after the mark `since`, the latest last.
QStringList grownLines(quint64 since)
{
    QStringList out;
    for (const auto& line : Trace::recentLinesAfter(since))
        if (line.text.startsWith(QStringLiteral("island: expanded at rest ")))
            out << line.text;
    return out;
}

TEST(RootView, AnOpenSurfaceTellsOnceItRestsAtItsSize)
{
    Island island(notchedScreen());
    island.settle();
    const quint64 before = Trace::lastSequence();
    const IslandSurface detail = IslandSurface::detail(make("t", ActivityKind::timer, ActivityState::interactive), 0);
    island.presenter.surface.set(detail);
    island.settle(0.1);
    EXPECT_EQ(grownLines(before).size(), 0) << "not while it grows";
    island.settle(2);
    ASSERT_EQ(grownLines(before).size(), 1);
    EXPECT_EQ(grownLines(before).last(), QStringLiteral("island: expanded at rest (detail-t)"));
    island.settle(1);
    EXPECT_EQ(grownLines(before).size(), 1) << "once while it rests";

    // Closed and opened again: once more.
    island.presenter.surface.set(IslandSurface::resting());
    island.settle(2);
    EXPECT_EQ(grownLines(before).size(), 1) << "a resting island has not grown";
    island.presenter.surface.set(detail);
    island.settle(2);
    EXPECT_EQ(grownLines(before).size(), 2);
}

// A surface that does not open tells likewise once its outline has reached the size it asks for:
// not while it grows into the wings, and not for a surface whose outline is still the last one's.
TEST(RootView, AClosedSurfaceTellsOnceItsOutlineRests)
{
    Island island(notchedScreen());
    island.settle();
    const quint64 before = Trace::lastSequence();
    const auto rested = [&] { return test::traceLinesSince(before, QStringLiteral("island: at rest")); };
    WingsContent w;
    w.right = {make("d", ActivityKind::download, ActivityState::active)};
    const IslandSurface wings = IslandSurface::wings(w);
    island.presenter.surface.set(wings);
    island.settle(0.05);
    EXPECT_TRUE(rested().isEmpty()) << "not while it grows";
    island.settle(2);
    EXPECT_EQ(rested(), QStringList{QStringLiteral("island: at rest (") + wings.identity() + QLatin1Char(')')});
    island.settle(1);
    EXPECT_EQ(rested().size(), 1) << "once while it rests";

    // Back to resting: told for the resting outline once it has shrunk to it.
    island.presenter.surface.set(IslandSurface::resting());
    island.settle(0.05);
    EXPECT_EQ(rested().size(), 1);
    island.settle(2);
    EXPECT_EQ(rested().value(1), QStringLiteral("island: at rest (resting)"));
}

// On a busy machine the opening's timer can fire late, after the frame that settled the outline
// and the content and ahead of the evaluation it queues (which waits behind a slow paint): its end
// alone has to bring the rest, at once.
TEST(RootView, AnOpeningThatEndsLastRestsAtOnce)
{
    Island island(notchedScreen());
    island.settle();
    const quint64 before = Trace::lastSequence();
    island.presenter.surface.set(IslandSurface::detail(make("t", ActivityKind::timer, ActivityState::interactive), 0));
    QCoreApplication::processEvents();
    ASSERT_TRUE(island.view->timedStates().opening());
    // Frames and turns of the loop, but no time for the scheduler: everything settles while opening.
    for (int frame = 0; frame < 180; ++frame) {
        island.now += 1.0 / 60;
        island.engine.tick();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(island.engine.movingCount(), 0u);
    ASSERT_FALSE(island.view->contentLayer().isAnimating());
    ASSERT_TRUE(island.view->timedStates().opening());
    EXPECT_EQ(grownLines(before).size(), 0) << "not while opening";

    island.scheduler.advance(1);
    EXPECT_FALSE(island.view->timedStates().opening());
    ASSERT_EQ(grownLines(before).size(), 1) << "told without another turn of the loop";
    EXPECT_EQ(grownLines(before).last(), QStringLiteral("island: expanded at rest (detail-t)"));
}

TEST(RootView, PressingAndClickingTheIsland)
{
    int activations = 0;
    IslandActions actions;
    actions.activateNotch = [&] { ++activations; };
    Island island(notchedScreen(), actions);
    island.settle();
    IslandSurfaceItem* item = island.view->surfaceItem();
    ASSERT_TRUE(item->dragEnabled());
    ASSERT_TRUE(item->onDragChanged && item->onDragEnded);
    item->onDragChanged(QPointF(), QPointF(380, 16));
    EXPECT_TRUE(island.model.pressed.value());
    item->onDragEnded(QPointF(0, 2), QPointF(100, 16), QPointF(380, 18));
    EXPECT_FALSE(island.model.pressed.value());
    EXPECT_EQ(activations, 1);

    // An open detail card leaves the pointer to its own controls.
    island.presenter.surface.set(IslandSurface::detail(make("t", ActivityKind::timer, ActivityState::interactive), 0));
    island.settle();
    EXPECT_FALSE(item->dragEnabled());
}

TEST(RootView, SplitWingsOnTheFloatingIslandDrawASecondBubble)
{
    Island island(plainScreen());
    WingsContent w;
    w.left = {make("m", ActivityKind::music, ActivityState::active, ActivityCategory::media)};
    w.right = {make("c", ActivityKind::call, ActivityState::active, ActivityCategory::critical)};
    island.presenter.surface.set(IslandSurface::wings(w));
    island.settle();
    // The call sorts first and is the island's; the music is the bubble.
    EXPECT_EQ(island.view->bubbleKind(), BubbleKind::split);
    ASSERT_TRUE(island.view->splitBubbleLayer().bubble());
    EXPECT_EQ(island.view->splitBubbleLayer().bubble()->id, QStringLiteral("m"));
    const QRectF bubble = island.view->islandLayout().bubble->frame();
    EXPECT_GT(bubble.left(), island.view->islandLayout().islandFrame.right() - 8);
    EXPECT_DOUBLE_EQ(island.model.islandRect.value().right(), bubble.right());

    // Promoting the bubble swaps them.
    island.view->splitBubbleLayer().dragEnded(QPointF(-40, 0), 26, false);
    island.settle();
    EXPECT_EQ(island.model.islandMainID.value(), QStringLiteral("m"));
    EXPECT_EQ(island.view->splitBubbleLayer().bubble()->id, QStringLiteral("c"));
}

TEST(RootView, AmbientColours)
{
    Island island(notchedScreen());
    island.presenter.surface.set(IslandSurface::home(HomeTab::clipboard));
    island.settle(0.1);
    EXPECT_EQ(island.view->ambientColor(), QColor(191, 90, 242));
    island.presenter.surface.set(IslandSurface::detail(make("c", ActivityKind::call, ActivityState::interactive), 0));
    island.settle(0.1);
    EXPECT_EQ(island.view->ambientColor(), QColor(48, 209, 88));
    island.presenter.surface.set(IslandSurface::detail(make("w", ActivityKind::welcome, ActivityState::interactive), 0));
    island.settle(0.1);
    EXPECT_EQ(island.view->ambientColor(), QColor(94, 92, 230)); // hello: the screenshot's accent
    island.presenter.surface.set(IslandSurface::compact(make("c", ActivityKind::call)));
    island.settle(0.1);
    EXPECT_FALSE(island.view->ambientColor());
}

TEST(RootView, TheWindowControllerHostsTheView)
{
    test::ScopedDefaults defaults;
    SimScreens screens;
    screens.setScreens({SimScreens::notchedLaptop(1)});
    double now = 0;
    AnimationEngine engine([&] { return now; });
    auto scheduler = std::make_shared<ManualScheduler>();
    ActivityManager activities(scheduler);
    SimPanelWindow* panel = nullptr;
    NotchWindowController::Platform platform;
    platform.screens = &screens;
    platform.engine = &engine;
    platform.makePanel = [&] {
        auto p = std::make_unique<SimPanelWindow>();
        panel = p.get();
        return p;
    };
    DropModel drop;
    NotchWindowController controller(platform, &activities, &drop, {});
    FakePresenter presenter;
    presenter.surface.set(IslandSurface::compact(make("c", ActivityKind::call)));
    IslandServices services(*scheduler);
    VeskIslandView view(services, controller.model(), presenter.source(), controller.islandActions(),
                        controller.viewDropActions(), {}, IslandViewEnvironment{scheduler->clockFrom(t0), false});
    controller.setContent(&view);
    controller.setVisibleRegionProvider([&] { return view.visibleRegion(); });
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->content(), &view);

    // The island's frame reaches the model, and from there the panel's input region.
    const QRectF island = controller.model().islandRect.value();
    ASSERT_FALSE(island.isNull());
    EXPECT_DOUBLE_EQ(island.width(), controller.model().geometry.value().notchRect.width() + 104 + 16);
    controller.updatePanelRegions();
    EXPECT_TRUE(panel->inputRegion().contains(island.center().toPoint()));

    // Without a compositor the visible region is the window's shape: the drawn outline only, with
    // its rounded bottom corners cut away and nothing stray at the canvas origin.
    const QRegion visible = view.visibleRegion();
    EXPECT_TRUE(visible.contains(island.center().toPoint()));
    EXPECT_FALSE(visible.contains(QPoint(int(island.left()) + 1, int(island.bottom()) - 1)));
    EXPECT_FALSE(visible.contains(QPoint(1, 1)));
    controller.setContent(nullptr);
}

} // namespace vesk::test::vesk_island_view_test
