// A layer blurred after its scale: drawn where the item shows, its edge spread by the radius scaled
// with it, and sharp again at no radius.
#include "vesk/island/views/LayerBlurEffect.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test::layer_blur_effect_test {

using namespace vesk;

namespace {

// The scene with a white 100 × 100 square scaled by `scale` about the origin and placed at (40, 30).
QImage render(double radius, double scale)
{
    QGraphicsScene scene(0, 0, 200, 160);
    auto* square = scene.addRect(0, 0, 100, 100, Qt::NoPen, Qt::white);
    square->setPos(40, 30);
    square->setScale(scale);
    auto* blur = new LayerBlurEffect;
    blur->setBlurRadius(radius);
    square->setGraphicsEffect(blur);
    QImage image(200, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    scene.render(&p, QRectF(image.rect()), scene.sceneRect());
    return image;
}

// The columns where row `y` is at least half covered.
std::pair<int, int> halfCovered(const QImage& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) >= 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// How many columns of row `y` are partly covered (neither clear nor full).
int softColumns(const QImage& image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
    return n;
}

} // namespace

TEST(LayerBlurEffect, BlursTheLayerWhereItShowsByTheRadiusScaledWithIt)
{
    // At half size the square covers x 40…90; blurred, its edges still cross half cover there.
    const QImage sharp = render(0, 0.5);
    EXPECT_EQ(halfCovered(sharp, 55), std::make_pair(40, 89));
    EXPECT_EQ(softColumns(sharp, 55), 0);

    const QImage half = render(12, 0.5);
    const auto [left, right] = halfCovered(half, 55);
    EXPECT_NEAR(left, 40, 1);
    EXPECT_NEAR(right, 89, 1);
    // A radius of 12 points at half size blurs by 6 pixels (a quarter more, as Qt's blur spread):
    // each edge goes soft over about twice 12 columns. Blurred before the scale, twice that.
    const int spreadHalf = softColumns(half, 55);
    EXPECT_GT(spreadHalf, 24);
    EXPECT_LT(spreadHalf, 60);

    // The same radius at full size spreads about twice as far.
    const QImage full = render(12, 1);
    EXPECT_GT(softColumns(full, 80), spreadHalf * 3 / 2);
}

} // namespace vesk::test::layer_blur_effect_test
