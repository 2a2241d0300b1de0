// Outlines drawn short and stretched back: a blurred fill or stroke comes out pixel for pixel as
// drawn and blurred at the full size, whether the middle was shortened or kept whole.
#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/StretchedOutline.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/motion/BlurScaleFade.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test::stretched_outline_test {

using namespace vesk;

namespace {

// The drawing the long way: the whole image filled, then blurred.
QImage direct(const QPainterPath& path, const QSizeF& size, double dpr, const QColor& color, double blur)
{
    // Rounded up to whole device pixels so that a fractional size loses no part of its edge:
    // 448.37 × 181.6 at 1x becomes 449 × 182.
    QImage img(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so the painter takes the path in logical units and scales it to device
    // pixels itself.
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image goes to the blur.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, color);
    }
    // The blur works on device pixels, so its radius is scaled too: 1.6 at 2x becomes 3.2.
    return BlurScaleFade::blurred(img, blur * dpr);
}

// The most any channel of any pixel differs.
int largestDifference(const QImage& a, const QImage& b)
{
    // The loops run over the size of a and read b at the same places, so both images must have the
    // same size.
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

} // namespace

TEST(StretchedOutline, BlurredDrawingMatchesTheFullSizeDrawing)
{
    struct Case {
        const char* name;
        QPainterPath path;
        QSizeF size;
        double dpr;
        double strokeWidth; // 0: filled
        double blur;
        bool shortens;      // a long straight middle on at least one axis
    };
    // With a fractional size the right and bottom edges fall between pixels, so an edge moved by
    // part of a pixel would show in the comparison.
    const QRectF wide(0, 0, 448.37, 181.6);
    const Case cases[] = {
        {"floating island, wide stroke", NotchShape{10, 0, 32, true}.path(wide), wide.size(), 1, 36, 18, true},
        {"floating island, thin stroke", NotchShape{10, 0, 32, true}.path(wide), wide.size(), 1, 3, 2, true},
        {"notch with ears, at 2x", NotchShape{14, 12, 38, false}.path(QRectF(0, 0, 520.5, 240.25)), QSizeF(520.5, 240.25), 2, 6,
         1.6, true},
        {"shadow of a padded outline", NotchShape{10, 0, 32, true}.path(wide).translated(29, 29),
         QSizeF(wide.width() + 58, wide.height() + 58), 1, 0, 18, true},
        {"capsule: no straight sides across", CapsuleShape{}.path(QRectF(0, 0, 40, 40)), QSizeF(40, 40), 1, 0, 6, false},
        {"ellipse: nothing straight", CircleShape{}.path(QRectF(2, 2, 300, 120)), QSizeF(304, 124), 1, 0, 8, false},
        {"slanted side", [] {
             // The sides lean inwards by 40 and 20 over a height of 180. Only the stretch across,
             // from 30 to 350, is straight at both top and bottom; a cut in the height would
             // change the slant.
             QPainterPath p;
             p.moveTo(10, 10);
             p.lineTo(390, 10);
             p.lineTo(350, 190);
             p.lineTo(30, 190);
             p.closeSubpath();
             return p;
         }(),
         QSizeF(400, 200), 1, 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color(255, 255, 255, 115);
        // A stroke becomes a filled outline first, so both ways of drawing start from the same
        // path.
        const QPainterPath filled = c.strokeWidth > 0 ? GlassDrawing::strokeOutline(c.path, c.strokeWidth) : c.path;
        const QImage stretched = GlassDrawing::blurredFill(filled, c.size, c.dpr, color, c.blur);
        const QImage full = direct(filled, c.size, c.dpr, color, c.blur);
        // This stops the test on a mismatch, because the pixel comparison below would otherwise
        // read outside the smaller image.
        ASSERT_EQ(stretched.size(), full.size());
        EXPECT_EQ(stretched.devicePixelRatio(), c.dpr);
        // One step per channel is allowed for rounding.
        EXPECT_LE(largestDifference(stretched, full), 1);

        // The spread is worked out in device pixels and divided by the ratio again, since the
        // outline is given in logical units.
        const StretchedOutline outline({filled}, c.size, c.dpr, BlurScaleFade::spread(c.blur * c.dpr) / c.dpr);
        // Matching pixels alone would also pass if nothing were ever shortened. The sum is above
        // zero as soon as one axis loses length; the capsule and the ellipse must lose none.
        EXPECT_EQ(outline.removed().width() + outline.removed().height() > 0, c.shortens);
    }
}

} // namespace vesk::test::stretched_outline_test
