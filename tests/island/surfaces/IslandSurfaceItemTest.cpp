/*
 * Checks how the island surface reacts to the pointer and how it paints. SurfaceGestures turns
 * drag changes into a press, a stretch and then a pluck, writing to the IslandModel and calling
 * the island's actions; the end of a drag either finishes the pluck or is judged as a click. The
 * static rules for clicks and plucks are also tested alone. The painting tests check that an
 * unchanged layout causes no repaint, and that a partial repaint gives the same pixels as a whole
 * one.
 */
#include "vesk/island/surfaces/IslandSurfaceItem.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

namespace vesk::test::island_surface_item_test {

using namespace vesk;

namespace {

Activity make(ActivityKind kind, ActivityState state)
{
    Activity a;
    a.id = QStringLiteral("a");
    a.kind = kind;
    a.state = state;
    return a;
}

// Records what the gestures report. The callbacks capture this struct's address, so it must stay
// where it was built, and the model and the records are declared before the gestures that use
// them.
struct Pluck {
    IslandModel model{NotchGeometry::defaultGeometry()};
    std::vector<QPointF> began, moved;
    int ended = 0, activations = 0;
    SurfaceGestures gestures{model, [this] {
                                 IslandActions a;
                                 a.pluckBegan = [this](const QPointF& p) { began.push_back(p); };
                                 a.pluckMoved = [this](const QPointF& p) { moved.push_back(p); };
                                 a.pluckEnded = [this] { ++ended; };
                                 a.activateNotch = [this] { ++activations; };
                                 return a;
                             }()};
    const IslandSurface music = IslandSurface::compact(make(ActivityKind::music, ActivityState::active));
};

} // namespace

TEST(SurfaceLayer, PullingTheMusicStretchesThenPlucks)
{
    Pluck p;
    // Five points down is a press but not yet a stretch: the value is exactly 0, not 5/64.
    p.gestures.dragChanged(QPointF(0, 5), QPointF(1, 1), p.music);
    EXPECT_TRUE(p.model.pressed.value());
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    // The stretch is the downward distance divided by 64, so 32 gives 0.5 and 64 gives 1.
    p.gestures.dragChanged(QPointF(0, 32), QPointF(1, 1), p.music);
    EXPECT_DOUBLE_EQ(p.model.pluckStretch.value(), 0.5);
    p.gestures.dragChanged(QPointF(0, 64), QPointF(1, 1), p.music);
    EXPECT_DOUBLE_EQ(p.model.pluckStretch.value(), 1);
    EXPECT_TRUE(p.began.empty());
    // A full stretch at 64 does not pluck; going beyond it does. The second point, not the
    // translation, is what pluckBegan receives, and the stretch drops back to 0 in the same call.
    p.gestures.dragChanged(QPointF(0, 64.5), QPointF(700, 800), p.music);
    EXPECT_TRUE(p.gestures.plucking());
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    // This has to be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(p.began.size(), 1u);
    EXPECT_EQ(p.began[0], QPointF(700, 800));
    // Once plucking, every change moves the player, whatever the surface became.
    p.gestures.dragChanged(QPointF(0, 90), QPointF(710, 780), IslandSurface::resting());
    // One move for one later change: the change that started the pluck was reported as its
    // beginning, not also as a move.
    EXPECT_EQ(p.moved.size(), 1u);
    // The end clears both plucking and pressed, so the next drag starts afresh.
    p.gestures.dragEnded(QPointF(0, 90), QPointF(10, 10), 200, 32, IslandSurface::resting(), false, false);
    EXPECT_EQ(p.ended, 1);
    EXPECT_FALSE(p.gestures.plucking());
    EXPECT_FALSE(p.model.pressed.value());
    EXPECT_EQ(p.activations, 0); // a pluck is no click
}

TEST(SurfaceLayer, UpwardDragsNeitherStretchNorPluckAndEndAsClicks)
{
    Pluck p;
    p.gestures.dragChanged(QPointF(0, -40), QPointF(), p.music);
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    // The release is 2 above the top edge, inside the margin a click allows. The drag of 40 does
    // not spoil the click because it went upward; the downward one of 20 further on does.
    p.gestures.dragEnded(QPointF(0, -40), QPointF(50, -2), 200, 32, p.music, false, false);
    EXPECT_EQ(p.activations, 1);
    // A stretched drag that ends without a pluck springs back.
    p.gestures.dragChanged(QPointF(0, 20), QPointF(), p.music);
    EXPECT_GT(p.model.pluckStretch.value(), 0);
    p.gestures.dragEnded(QPointF(0, 20), QPointF(50, 10), 200, 32, p.music, false, false);
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    EXPECT_EQ(p.activations, 1); // 20 below the press: no click
}

TEST(SurfaceLayer, ClickRules)
{
    // The island is 200 wide, so x 203 is accepted and 205 is not: the margin lies between 3 and
    // 5.
    EXPECT_TRUE(SurfaceGestures::isClick(QPointF(0, 0), QPointF(203, 10), 200, 32)); // 3 pt outside
    EXPECT_FALSE(SurfaceGestures::isClick(QPointF(0, 0), QPointF(205, 10), 200, 32));
    // The release point is well inside the island, but the pointer ended 12 below its press, which
    // alone rules out a click.
    EXPECT_FALSE(SurfaceGestures::isClick(QPointF(0, 12), QPointF(100, 10), 200, 32));

    struct Case {
        const char* name;
        IslandSurface surface;
        bool activates;
    };
    // Being compact does not settle it: the visible timer is refused, while the missed call and
    // the active music are accepted.
    const Case cases[] = {
        {"compact timer visible", IslandSurface::compact(make(ActivityKind::timer, ActivityState::visible)), false},
        {"compact missed", IslandSurface::compact(make(ActivityKind::call, ActivityState::missed)), true},
        {"compact active", IslandSurface::compact(make(ActivityKind::music, ActivityState::active)), true},
        {"wings", IslandSurface::wings({}), true},
        {"resting", IslandSurface::resting(), true},
        {"drop approach", IslandSurface::dropApproach(), false},
        {"detail", IslandSurface::detail(make(ActivityKind::timer, ActivityState::interactive), 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SurfaceGestures::clickActivates(c.surface), c.activates);
    }

    // While an alert pill shows, taps belong to the pill.
    Pluck p;
    // No movement, a point inside and a resting surface would make this a click; the first flag,
    // for the alert pill, is what stops it.
    p.gestures.dragEnded(QPointF(), QPointF(10, 10), 200, 44, IslandSurface::resting(), true, false);
    EXPECT_EQ(p.activations, 0);
}

TEST(SurfaceLayer, WhatCanBePlucked)
{
    EXPECT_TRUE(SurfaceGestures::canPluck(IslandSurface::compact(make(ActivityKind::music, ActivityState::active))));
    // Music is not enough by itself: an idle activity cannot be plucked, while a missed one in the
    // wings can.
    EXPECT_FALSE(SurfaceGestures::canPluck(IslandSurface::compact(make(ActivityKind::music, ActivityState::idle))));
    WingsContent w;
    w.right = {make(ActivityKind::music, ActivityState::missed)};
    EXPECT_TRUE(SurfaceGestures::canPluck(IslandSurface::wings(w)));
    // The music tab is about music too, but an opened home surface is not something to pull from.
    EXPECT_FALSE(SurfaceGestures::canPluck(IslandSurface::home(HomeTab::music)));

    // Nothing pluckable: a drag only presses and releases.
    Pluck p;
    // 100 is well past the 64 at which music would be plucked, so it is the surface that prevents
    // it.
    p.gestures.dragChanged(QPointF(0, 100), QPointF(), IslandSurface::resting());
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    EXPECT_TRUE(p.began.empty());
}

TEST(SurfaceLayer, MenuAndLabel)
{
    EXPECT_EQ(IslandSurfaceItem::contextMenuTitles(), (QStringList{"Settings…", "", "Quit vesk"}));
    // Without a label of its own the island is still announced, under the application's name.
    EXPECT_EQ(islandAccessibilityLabel(std::nullopt), QStringLiteral("vesk"));
    EXPECT_EQ(islandAccessibilityLabel(QStringLiteral("Timer")), QStringLiteral("Timer"));
}

} // namespace vesk::test::island_surface_item_test

namespace vesk::test::island_surface_item_test {

// Every frame of an island animation lays the island out again: the surface is only
// painted again when its material or its geometry changed.
TEST(SurfaceItem, AnUnchangedLayoutPaintsNothingAgain)
{
    QGraphicsScene scene;
    // The scene takes ownership in addItem, so the item is not deleted here.
    auto* item = new IslandSurfaceItem;
    scene.addItem(item);
    QList<QRectF> dirty;
    // The scene collects changes and emits this signal from the event loop. Without processEvents
    // after each step the list would stay empty, and the unchanged case would pass without testing
    // anything.
    QObject::connect(&scene, &QGraphicsScene::changed, [&](const QList<QRectF>& regions) { dirty += regions; });
    VeskMaterial material;
    material.metrics.width = 200;
    material.metrics.height = 32;
    const QRectF rect(0, 0, 200, 32);
    QPainterPath shape;
    shape.addRect(rect);
    item->setGeometry(rect, shape, {});
    item->setMaterial(material, {});
    QCoreApplication::processEvents();
    // Proves that a first layout does reach the list, which gives the empty list further down its
    // meaning.
    ASSERT_FALSE(dirty.isEmpty());

    dirty.clear();
    item->setGeometry(rect, shape, {});
    item->setMaterial(material, {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(dirty.isEmpty());

    // One changed material field is enough to repaint, even though the geometry is the same.
    material.ambient = QColor(200, 30, 30);
    item->setMaterial(material, {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(dirty.isEmpty());
}

} // namespace vesk::test::island_surface_item_test

namespace vesk::test::island_surface_item_test {

namespace {

// The item painted into a transparent image with only `exposed` (item coordinates) to draw, as a
// view repainting that part does.
QImage paintExposed(IslandSurfaceItem& item, const QRectF& exposed)
{
    // The offset of 30 leaves room for the shadow around the item, so item point (x, y) is image
    // pixel (x + 30, y + 30) in the checks below.
    QImage image(260, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(30, 30);
    painter.setClipRect(exposed);
    QStyleOptionGraphicsItem option;
    // The exposed rectangle tells the item what to draw, and the clip above keeps its painting
    // inside that part.
    option.exposedRect = exposed;
    item.paint(&painter, &option, nullptr);
    return image;
}

} // namespace

// A small repaint draws exactly what a whole one draws there, inside the outline, across it and
// in the shadow alone; the kept shadow follows every change of outline and shadow.
TEST(SurfaceItem, SmallRepaintsMatchTheWholeSurface)
{
    // The item needs no scene, since paint is called on it directly.
    IslandSurfaceItem item;
    const QRectF rect(0, 0, 200, 40);
    QPainterPath shape;
    shape.addRoundedRect(rect, 20, 20);
    item.setGeometry(rect, shape, {});
    VeskMaterial material;
    material.metrics.width = 200;
    material.metrics.height = 40;
    item.setMaterial(material, {});
    item.setShadow(0.5, 8, 4);

    const QImage whole = paintExposed(item, item.boundingRect());
    // The first part is inside the outline and the second covers the rounded corner. The third
    // runs from y 36 to 56, across the bottom edge at 40 and on into the shadow.
    const QRectF parts[] = {{120, 12, 17, 15}, {-4, -4, 22, 22}, {60, 36, 30, 20}};
    for (const QRectF& part : parts) {
        const QImage partial = paintExposed(item, part);
        // Only the pixels of the part are compared, because the rest of the partial image stays
        // transparent.
        const QRect pixels = part.translated(30, 30).toAlignedRect() & whole.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ASSERT_EQ(partial.pixel(x, y), whole.pixel(x, y)) << "part " << part.x() << "," << part.y() << " at " << x << "," << y;
    }
    // Pixel 31 is item point (1, 1). It is about 26 from the corner's centre at (20, 20), more
    // than the radius of 20, so the fill does not cover it.
    EXPECT_EQ(qAlpha(whole.pixel(30 + 1, 30 + 1)), qAlpha(paintExposed(item, {-4, -4, 22, 22}).pixel(31, 31)));
    EXPECT_LT(qAlpha(whole.pixel(31, 31)), 255) << "the rounded corner stays outside the fill";

    // Item point (100, 45) is 5 below the bottom edge and half-way along it, so anything seen
    // there comes from the shadow.
    const QPoint below(30 + 100, 30 + 40 + 5);
    const int shadow = qAlpha(whole.pixel(below));
    EXPECT_GT(shadow, 0);
    item.setShadow(0.9, 8, 4);
    EXPECT_GT(qAlpha(paintExposed(item, item.boundingRect()).pixel(below)), shadow) << "a stronger shadow is drawn";
    item.setShadow(0, 8, 4);
    EXPECT_EQ(qAlpha(paintExposed(item, item.boundingRect()).pixel(below)), 0) << "no shadow at all";
    // The shadow is put back first, so the outline is the only thing that changes next. At 60 high
    // the outline contains y 45, and the pixel becomes solid fill.
    item.setShadow(0.5, 8, 4);
    QPainterPath taller;
    taller.addRoundedRect(QRectF(0, 0, 200, 60), 20, 20);
    item.setGeometry(QRectF(0, 0, 200, 60), taller, {});
    EXPECT_EQ(qAlpha(paintExposed(item, item.boundingRect()).pixel(below)), 255) << "the shadow follows the new outline";
}

} // namespace vesk::test::island_surface_item_test
