#include "vesk/island/drawing/NeckShape.h"
#include "vesk/island/drawing/NotchShape.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk::test::notch_shape_test {

using namespace vesk;

namespace {

// The path filled white into a transparent image of `size` at scale 1.
QImage fill(const QPainterPath& path, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, Qt::white);
    return img;
}

int alphaAt(const QImage& img, int x, int y)
{
    return qAlpha(img.pixel(x, y));
}

} // namespace

TEST(NotchShape, NotchOutlineHasConcaveEarsAndRoundedFoot)
{
    // A compact island: body 200 wide with ears of 10 × 24, 32 high, radius 10.
    const QRectF frame(0, 0, 220, 32);
    const QImage img = fill(NotchShape{10, 24, 10, false}.path(frame), QSize(220, 32));

    // The top edge runs the full width, ears included; each ear tapers to the frame's corner.
    EXPECT_EQ(alphaAt(img, 9, 0), 255);
    EXPECT_EQ(alphaAt(img, 210, 0), 255);
    EXPECT_GT(alphaAt(img, 0, 0), 0);
    EXPECT_GT(alphaAt(img, 219, 0), 0);
    // Inside each ear's concave flare, below the top edge and outside the body: transparent.
    EXPECT_EQ(alphaAt(img, 1, 12), 0);
    EXPECT_EQ(alphaAt(img, 3, 18), 0);
    EXPECT_EQ(alphaAt(img, 218, 12), 0);
    EXPECT_EQ(alphaAt(img, 216, 18), 0);
    // The body's sides start at the ear width.
    EXPECT_EQ(alphaAt(img, 11, 16), 255);
    EXPECT_EQ(alphaAt(img, 208, 16), 255);
    // Rounded bottom corners: the very corner pixels of the body are empty, its middle is full.
    EXPECT_EQ(alphaAt(img, 10, 31), 0);
    EXPECT_EQ(alphaAt(img, 209, 31), 0);
    EXPECT_EQ(alphaAt(img, 110, 31), 255);
    EXPECT_EQ(alphaAt(img, 110, 16), 255);
}

TEST(NotchShape, ZeroEarWidthGivesSquareTopCorners)
{
    const QImage img = fill(NotchShape{0, 24, 8, false}.path(QRectF(0, 0, 100, 40)), QSize(100, 40));
    EXPECT_EQ(alphaAt(img, 0, 0), 255);
    EXPECT_EQ(alphaAt(img, 0, 10), 255);
    EXPECT_EQ(alphaAt(img, 99, 10), 255);
}

TEST(NotchShape, RadiusAndEarDepthAreClampedToWhatFits)
{
    const QRectF r(0, 0, 220, 32);
    struct Case {
        const char* name;
        NotchShape given;
        NotchShape same;
    };
    const Case cases[] = {
        // Radius above half the height is cut to h / 2 = 16.
        {"radius > h/2", {10, 8, 500, false}, {10, 8, 16, false}},
        // A body narrower than its two ears has square bottom corners.
        {"negative body", {120, 8, 10, false}, {120, 8, 0, false}},
        // Ear deeper than h − r ends where the corner begins.
        {"ear too deep", {10, 90, 10, false}, {10, 22, 10, false}},
        // Negative radius counts as 0.
        {"negative radius", {10, 8, -4, false}, {10, 8, 0, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.given.path(r), c.same.path(r)) << c.name;

    // Radius capped by half the body width: body 20 wide, height 100.
    const QRectF tall(0, 0, 40, 100);
    EXPECT_EQ((NotchShape{10, 8, 50, false}.path(tall)), (NotchShape{10, 8, 10, false}.path(tall)));
}

TEST(NotchShape, VeryShortFrameHasNoEarDepth)
{
    // h = 4, r = 2: the ear depth is cut to h − r = 2; with r = h/2 and the ear cut further by a
    // deeper wish, the sides start right at the top.
    const QRectF r(0, 0, 100, 4);
    EXPECT_EQ((NotchShape{6, 50, 10, false}.path(r)), (NotchShape{6, 2, 2, false}.path(r)));
    const QRectF flat(0, 0, 100, 0);
    EXPECT_EQ((NotchShape{6, 50, 10, false}.path(flat)), (NotchShape{6, 0, 0, false}.path(flat)));
}

TEST(NotchShape, FloatingIsAContinuousRoundedRectOfTheBodyIgnoringEars)
{
    const QRectF r(0, 0, 220, 40);
    const QRectF body(10, 0, 200, 40);
    EXPECT_EQ((NotchShape{10, 5, 12, true}.path(r)), continuousRoundedRect(body, 12));
    EXPECT_EQ((NotchShape{10, 5, 12, true}.path(r)), (NotchShape{10, 50, 12, true}.path(r)));
    // A radius of at least half the height on a wide body: a capsule-like outline.
    const QImage img = fill(NotchShape{10, 5, 100, true}.path(r), QSize(220, 40));
    EXPECT_EQ(alphaAt(img, 10, 0), 0);  // rounded away
    EXPECT_EQ(alphaAt(img, 11, 20), 255); // the round end reaches the body's side at mid height
    EXPECT_EQ(alphaAt(img, 5, 20), 0);    // nothing where the ears were
}

TEST(NotchShape, InterpolationMovesTheNumbersAndSwitchesFloatingAtOnce)
{
    const NotchShape a{10, 20, 8, false};
    const NotchShape b{20, 10, 16, true};
    const NotchShape mid = a.interpolated(b, 0.5);
    EXPECT_DOUBLE_EQ(mid.earWidth, 15);
    EXPECT_DOUBLE_EQ(mid.earHeight, 15);
    EXPECT_DOUBLE_EQ(mid.bottomRadius, 12);
    EXPECT_TRUE(mid.floating);
    EXPECT_FALSE(b.interpolated(a, 0.1).floating);
}

TEST(NotchShape, NonFiniteInputsDrawAFinitePath)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (bool floating : {false, true}) {
        const QPainterPath p = NotchShape{nan, inf, nan, floating}.path(QRectF(0, 0, nan, 30));
        const QRectF b = p.boundingRect();
        EXPECT_TRUE(std::isfinite(b.width()) && std::isfinite(b.height()));
    }
    const QPainterPath neck = NeckShape{}.path(QRectF(nan, 0, inf, 10));
    EXPECT_TRUE(std::isfinite(neck.boundingRect().width()));
}

TEST(NeckShape, NarrowsAtTheWaistAndWidensAtTheFoot)
{
    const double W = 100, H = 40;
    const QPainterPath p = NeckShape{}.path(QRectF(0, 0, W, H));
    // Full width at the top.
    EXPECT_TRUE(p.contains(QPointF(1, 0.2)));
    EXPECT_TRUE(p.contains(QPointF(99, 0.2)));
    // Waist 0.344 W wide at half height: a = 32.8 from each side.
    EXPECT_FALSE(p.contains(QPointF(32.3, H / 2)));
    EXPECT_TRUE(p.contains(QPointF(33.3, H / 2)));
    EXPECT_FALSE(p.contains(QPointF(67.7, H / 2)));
    // Foot 0.74 W wide: b = 13.
    EXPECT_FALSE(p.contains(QPointF(12.5, H - 0.2)));
    EXPECT_TRUE(p.contains(QPointF(13.5, H - 0.2)));
}

TEST(NeckShape, ScalesWithItsFrameOnly)
{
    const QPainterPath small = NeckShape{}.path(QRectF(0, 0, 50, 30));
    const QPainterPath large = NeckShape{}.path(QRectF(0, 0, 100, 30));
    EXPECT_EQ(QTransform::fromScale(2, 1).map(small), large);
}

TEST(RaisedShape, MovesOnlyTheTopEdgeUp)
{
    const NotchShape base{10, 20, 10, false};
    const QRectF r(0, 10, 220, 32);
    EXPECT_EQ((RaisedShape<NotchShape>{base, 0}.path(r)), base.path(r));
    const QRectF b = RaisedShape<NotchShape>{base, 8}.path(r).boundingRect();
    EXPECT_DOUBLE_EQ(b.top(), 2);
    EXPECT_DOUBLE_EQ(b.bottom(), 42);
}

TEST(TangentArc, ZeroRadiusIsALineToTheCorner)
{
    QPainterPath p(QPointF(0, 0));
    addTangentArc(p, {10, 0}, {10, 10}, 0);
    EXPECT_EQ(p.currentPosition(), QPointF(10, 0));
    QPainterPath q(QPointF(0, 0));
    addTangentArc(q, {10, 0}, {10, 10}, 4);
    // The arc ends on the second tangent, 4 below the corner.
    EXPECT_NEAR(q.currentPosition().x(), 10, 1e-9);
    EXPECT_NEAR(q.currentPosition().y(), 4, 1e-9);
}

} // namespace vesk::test::notch_shape_test
