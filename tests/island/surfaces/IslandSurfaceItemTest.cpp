#include "vesk/island/surfaces/IslandSurfaceItem.h"

#include <QCoreApplication>
#include <QGraphicsScene>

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
    p.gestures.dragChanged(QPointF(0, 5), QPointF(1, 1), p.music);
    EXPECT_TRUE(p.model.pressed.value());
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    p.gestures.dragChanged(QPointF(0, 32), QPointF(1, 1), p.music);
    EXPECT_DOUBLE_EQ(p.model.pluckStretch.value(), 0.5);
    p.gestures.dragChanged(QPointF(0, 64), QPointF(1, 1), p.music);
    EXPECT_DOUBLE_EQ(p.model.pluckStretch.value(), 1);
    EXPECT_TRUE(p.began.empty());
    p.gestures.dragChanged(QPointF(0, 64.5), QPointF(700, 800), p.music);
    EXPECT_TRUE(p.gestures.plucking());
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    ASSERT_EQ(p.began.size(), 1u);
    EXPECT_EQ(p.began[0], QPointF(700, 800));
    // Once plucking, every change moves the player, whatever the surface became.
    p.gestures.dragChanged(QPointF(0, 90), QPointF(710, 780), IslandSurface::resting());
    EXPECT_EQ(p.moved.size(), 1u);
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
    EXPECT_TRUE(SurfaceGestures::isClick(QPointF(0, 0), QPointF(203, 10), 200, 32)); // 3 pt outside
    EXPECT_FALSE(SurfaceGestures::isClick(QPointF(0, 0), QPointF(205, 10), 200, 32));
    EXPECT_FALSE(SurfaceGestures::isClick(QPointF(0, 12), QPointF(100, 10), 200, 32));

    struct Case {
        const char* name;
        IslandSurface surface;
        bool activates;
    };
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
    p.gestures.dragEnded(QPointF(), QPointF(10, 10), 200, 44, IslandSurface::resting(), true, false);
    EXPECT_EQ(p.activations, 0);
}

TEST(SurfaceLayer, WhatCanBePlucked)
{
    EXPECT_TRUE(SurfaceGestures::canPluck(IslandSurface::compact(make(ActivityKind::music, ActivityState::active))));
    EXPECT_FALSE(SurfaceGestures::canPluck(IslandSurface::compact(make(ActivityKind::music, ActivityState::idle))));
    WingsContent w;
    w.right = {make(ActivityKind::music, ActivityState::missed)};
    EXPECT_TRUE(SurfaceGestures::canPluck(IslandSurface::wings(w)));
    EXPECT_FALSE(SurfaceGestures::canPluck(IslandSurface::home(HomeTab::music)));

    // Nothing pluckable: a drag only presses and releases.
    Pluck p;
    p.gestures.dragChanged(QPointF(0, 100), QPointF(), IslandSurface::resting());
    EXPECT_EQ(p.model.pluckStretch.value(), 0);
    EXPECT_TRUE(p.began.empty());
}

TEST(SurfaceLayer, MenuAndLabel)
{
    EXPECT_EQ(IslandSurfaceItem::contextMenuTitles(), (QStringList{"Settings…", "", "Quit vesk"}));
    EXPECT_EQ(islandAccessibilityLabel(std::nullopt), QStringLiteral("vesk"));
    EXPECT_EQ(islandAccessibilityLabel(QStringLiteral("Timer")), QStringLiteral("Timer"));
}

} // namespace vesk::test::island_surface_item_test

namespace vesk::test::island_surface_item_test {

// Every animation frame lays the island out again, a looping spectrum's too: the surface is only
// painted again when its material or its geometry changed.
TEST(SurfaceItem, AnUnchangedLayoutPaintsNothingAgain)
{
    QGraphicsScene scene;
    auto* item = new IslandSurfaceItem;
    scene.addItem(item);
    QList<QRectF> dirty;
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
    ASSERT_FALSE(dirty.isEmpty());

    dirty.clear();
    item->setGeometry(rect, shape, {});
    item->setMaterial(material, {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(dirty.isEmpty());

    material.ambient = QColor(200, 30, 30);
    item->setMaterial(material, {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(dirty.isEmpty());
}

} // namespace vesk::test::island_surface_item_test
