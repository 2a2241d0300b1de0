// The pointer glow: light where the pointer is, kept inside the card's shape, gone once it leaves.
#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/views/PointerGlow.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vesk::test::pointer_glow_test {

namespace {

QImage render(PointerGlow& glow)
{
    QImage image(glow.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    glow.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(PointerGlow, LightsThePointersPlaceInsideTheShapeOnly)
{
    PointerGlow glow(QColor(10, 132, 255), [](const QRectF& b) { return RoundedRectShape{20}.path(b); });
    glow.resize(200, 80);
    EXPECT_FALSE(glow.draws());
    EXPECT_EQ(qRed(render(glow).pixel(4, 4)), 0);

    glow.pointerMoved(QPointF(3, 3)); // in the rounded corner, outside the shape
    ASSERT_EQ(glow.pointer(), QPointF(3, 3));
    QImage lit = render(glow);
    EXPECT_EQ(qBlue(lit.pixel(1, 1)), 0);
    EXPECT_GT(qBlue(lit.pixel(20, 20)), 0);

    glow.pointerMoved(QPointF(100, 40)); // without an engine the spring lands at once
    lit = render(glow);
    EXPECT_GT(qBlue(lit.pixel(100, 40)), qBlue(lit.pixel(140, 40)));
    EXPECT_EQ(qBlue(lit.pixel(199 - 2, 40)), 0); // beyond the end radius of 56

    glow.pointerLeft();
    EXPECT_FALSE(glow.pointer());
    EXPECT_EQ(qBlue(render(glow).pixel(100, 40)), 0);
}

} // namespace vesk::test::pointer_glow_test
