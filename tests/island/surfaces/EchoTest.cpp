/*
 * Checks the bubble beside the island: which kind shows, what a drag or a tap on it does, and
 * where it is placed and drawn. The SplitBubble rules are tested first as plain functions, then
 * through a SplitBubbleLayer, whose callbacks are counted while a hand-moved clock runs its
 * animation. Pill actions are followed the same way, through callbacks that record what they
 * receive. The last test passes a computed layout to an EchoBubble and reads the painted pixels.
 */
#include "vesk/island/layout/IslandLayout.h"
#include "vesk/island/surfaces/AlertPillView.h"
#include "vesk/island/surfaces/EchoBubble.h"
#include "vesk/island/surfaces/SplitBubbleLayer.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test::echo_test {

using namespace vesk;

namespace {

Activity make(const QString& id, ActivityKind kind)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.title = id;
    a.state = ActivityState::active;
    return a;
}

} // namespace

TEST(Echo, OnlyOneBubbleAndNeverBesideAnAlertPill)
{
    // The second activity of a pair is the one the bubble would show. Music there gives a split
    // bubble and a timer gives none, in line with drawsBubble below.
    const SplitPair musicBubble{make("t", ActivityKind::timer), make("m", ActivityKind::music)};
    const SplitPair timerBubble{make("m", ActivityKind::music), make("t", ActivityKind::timer)};
    EXPECT_EQ(SplitBubble::choose(false, false, false, musicBubble), BubbleKind::split);
    EXPECT_EQ(SplitBubble::choose(false, false, false, timerBubble), BubbleKind::none);
    // The pair could have a split bubble of its own, but the echo wins, so the two are not shown
    // together.
    EXPECT_EQ(SplitBubble::choose(true, false, false, musicBubble), BubbleKind::echo);
    EXPECT_EQ(SplitBubble::choose(true, true, false, musicBubble), BubbleKind::none);
    EXPECT_EQ(SplitBubble::choose(true, false, true, std::nullopt), BubbleKind::none);
    for (const auto kind : {ActivityKind::screenshot, ActivityKind::timer, ActivityKind::download})
        EXPECT_FALSE(SplitBubble::drawsBubble(kind));
    for (const auto kind : {ActivityKind::music, ActivityKind::call, ActivityKind::welcome})
        EXPECT_TRUE(SplitBubble::drawsBubble(kind));
}

TEST(Echo, SplitBubbleDragOutcomes)
{
    EXPECT_EQ(SplitBubble::pull(30, 32), 0); // a drag to the right does not pull
    // A leftward drag as long as the island is high gives 1 − e^(−1/1.4), about 0.51. The curve
    // approaches 1 without reaching it, so the check below for a drag of 1000 asks for less than
    // 1.
    EXPECT_NEAR(SplitBubble::pull(-32, 32), 1 - std::exp(-1 / 1.4), 1e-12);
    EXPECT_LT(SplitBubble::pull(-1000, 32), 1);

    // Half of the height 32 is 16: a drag of 10 falls short and one of 17 passes it.
    auto outcome = SplitBubble::dragEnded(QPointF(-10, 0), 32); // before half-way: springs back
    EXPECT_FALSE(outcome.promote);
    outcome = SplitBubble::dragEnded(QPointF(-17, 2), 32);
    EXPECT_TRUE(outcome.promote);
    EXPECT_TRUE(outcome.absorb);
    EXPECT_FALSE(outcome.activate);
    // A tap and a full pull both promote; absorb and activate tell them apart, since each outcome
    // sets just one of the two.
    outcome = SplitBubble::dragEnded(QPointF(1, 2), 32); // a tap
    EXPECT_TRUE(outcome.promote);
    EXPECT_FALSE(outcome.absorb);
    EXPECT_TRUE(outcome.activate);
    // This goes too far for a tap and the wrong way for a pull, so nothing is promoted.
    outcome = SplitBubble::dragEnded(QPointF(20, 0), 32);
    EXPECT_FALSE(outcome.promote);
}

TEST(Echo, SplitBubbleLayerPromotesAndSqueezesTheIsland)
{
    // The engine reads this variable through a reference, so it is declared first and outlives the
    // engine.
    double now = 0;
    AnimationEngine engine([&] { return now; });
    ManualScheduler scheduler;
    QGraphicsScene scene;
    auto* canvas = new QGraphicsRectItem;
    scene.addItem(canvas);
    // The scene owns the canvas. The layer is declared after the scene and so is destroyed before
    // it, while its parent item still exists.
    SplitBubbleLayer layer(canvas, IslandCompact::Environment{&scheduler, scheduler.clockFrom(QDateTime::currentDateTimeUtc()), &engine});
    QStringList promoted;
    int absorbs = 0, activations = 0;
    layer.promote = [&](const QString& id) { promoted << id; };
    layer.absorb = [&] { ++absorbs; };
    layer.activate = [&] { ++activations; };
    // The layer asks for the height when it lays out. Returning 32 makes its pull comparable with
    // SplitBubble::pull(-10, 32) below.
    layer.islandHeight = [] { return 32.0; };

    layer.setBubble(make("m", ActivityKind::music), std::nullopt);
    ASSERT_TRUE(layer.layoutBubble());
    EXPECT_EQ(layer.layoutBubble()->splitProgress, 1);

    layer.dragChanged(QPointF(-10, 0));
    EXPECT_NEAR(layer.layoutBubble()->pull, SplitBubble::pull(-10, 32), 1e-12);
    layer.dragEnded(QPointF(-10, 0), 32, false);
    EXPECT_TRUE(promoted.isEmpty());
    // No dragChanged comes before this call: the outcome follows from the final translation alone.
    layer.dragEnded(QPointF(-17, 0), 32, false);
    EXPECT_EQ(promoted, QStringList{"m"});
    EXPECT_EQ(absorbs, 1);
    layer.dragEnded(QPointF(0, 1), 32, false);
    EXPECT_EQ(activations, 1);
    // The limit of 200 frames, about 3.3 seconds, lets a spring that does not settle fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 200 && engine.movingCount() > 0; ++i) {
        now += 1.0 / 60;
        engine.tick();
    }
    EXPECT_NEAR(layer.bubbleDrag(), 0, 1e-6);
}

TEST(Echo, PillActions)
{
    QStringList performed, opened;
    IslandActions actions;
    // Action and id are joined as "stop@t", so one comparison covers both and their order.
    actions.perform = [&](const QString& action, const QString& id) { performed << action + u'@' + id; };
    actions.openActivity = [&](const QString& id) { opened << id; };

    PillContent content;
    content.trailingActionID = QStringLiteral("stop");
    PillActions::pillTapped(content, QStringLiteral("t"), actions); // no file to drag: nothing
    EXPECT_TRUE(opened.isEmpty());
    content.dragURL = QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"));
    PillActions::pillTapped(content, QStringLiteral("s"), actions);
    EXPECT_EQ(opened, QStringList{"s"});

    PillPresentation engine;
    // The content has an action, but neither a legacy pill nor a missing one has an activity id to
    // perform it on, so both taps do nothing.
    PillActions::alertTrailingTapped(content, IslandPill::legacy(engine, false), actions);
    PillActions::alertTrailingTapped(content, std::nullopt, actions);
    EXPECT_TRUE(performed.isEmpty());
    PillActions::alertTrailingTapped(content, IslandPill::ofActivity(make("t", ActivityKind::timer)), actions);
    EXPECT_EQ(performed, QStringList{"stop@t"});
}

TEST(Echo, EchoBubbleSitsSixPointsRightOfTheIslandBody)
{
    // Island metrics 217 wide with 8 pt ears: the body's right edge is 100.5 right of the centre.
    IslandLayoutInput in;
    in.notchHeight = 32;
    in.metrics.width = 217;
    in.metrics.height = 32;
    in.metrics.earWidth = 8;
    // Equal current and target metrics describe an island that is not changing size.
    in.targetMetrics = in.metrics;
    in.bubble = IslandLayoutInput::Bubble{true, 1, 0};
    const IslandLayout layout = IslandLayout::compute(in);
    ASSERT_TRUE(layout.bubble);
    const QRectF frame = layout.bubble->frame();
    // The body is 217 − 2 × 8 = 201 wide, half of which is 100.5. From the centre at 380 its edge
    // is at 480.5, and the gap of 6 puts the bubble at 486.5.
    EXPECT_DOUBLE_EQ(frame.left(), 380 + 100.5 + 6);
    EXPECT_DOUBLE_EQ(frame.width(), 32);
    // The island rectangle covers the bubble too.
    EXPECT_DOUBLE_EQ(layout.islandRect.right(), frame.right());

    // Drawn: a black disc with the lead inside; transparent beside it.
    QGraphicsScene scene(0, 0, 760, 100);
    auto* canvas = new QGraphicsRectItem;
    canvas->setPen(Qt::NoPen);
    scene.addItem(canvas);
    EchoBubble echo(canvas, nullptr);
    echo.setLead(PillContent::Lead::symbol(QStringLiteral("bell.fill"), Tint::amber));
    echo.apply(layout.bubble);
    QImage image(760, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter p(&image);
        scene.render(&p, QRectF(0, 0, 760, 100), QRectF(0, 0, 760, 100));
    }
    // Row 16 is half of the height 32, where a disc is widest. Column 486 + 4 = 490 is just inside
    // the left edge, clear of the lead in the middle; column 518 + 3 = 521 is past the right edge
    // at 518.5.
    EXPECT_EQ(qAlpha(image.pixel(int(frame.left()) + 4, 16)), 255);
    EXPECT_EQ(qRed(image.pixel(int(frame.left()) + 4, 16)), 0);
    EXPECT_EQ(qAlpha(image.pixel(int(frame.right()) + 3, 16)), 0);
    EXPECT_TRUE(echo.leadView());
}

} // namespace vesk::test::echo_test
