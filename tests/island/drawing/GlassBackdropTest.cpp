// The glass backdrop of small controls: a faint fill inside the shape and a rim brighter at the top.
#include "vesk/island/drawing/GlassBackdrop.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test::glass_backdrop_test {

TEST(GlassBackdrop, ACircleFilledFaintlyWithARimLitFromAbove)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const GlassBackdrop circle = GlassBackdrop::circle(QRectF(0, 10, 40, 20)); // 20 across, centred
    EXPECT_EQ(circle.shape.boundingRect(), QRectF(10, 10, 20, 20));
    circle.paintBackground(p);
    circle.paintBorder(p);
    p.end();
    EXPECT_NEAR(qAlpha(image.pixel(20, 20)), 0.09 * 255, 2);
    EXPECT_EQ(qAlpha(image.pixel(11, 11)), 0); // outside the circle
    EXPECT_EQ(qAlpha(image.pixel(20, 5)), 0);
    EXPECT_GT(qAlpha(image.pixel(20, 10)), qAlpha(image.pixel(20, 29)));
    EXPECT_GT(qAlpha(image.pixel(20, 29)), qAlpha(image.pixel(20, 20)));
}

} // namespace vesk::test::glass_backdrop_test
