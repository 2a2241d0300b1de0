// The scene painter's shapes: a tall shape, which is filled a few rows at a time, matches one
// plain fill of its outline pixel for pixel (no seam, gap or row blended twice), clipped or not.
#include "support/TestSupport.h"

#include "vesk/onboarding/scene/ShowcasePainter.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vesk::test::showcase_painter_test {

namespace {

QImage blank()
{
    QImage image(260, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Tilted and scaled as a stage is, optionally cut to the part a frame repaints.
void place(QPainter& p, bool clipped)
{
    if (clipped)
        p.setClipRect(QRect(30, 70, 150, 130));
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(20.3, 10.6);
    p.scale(1.15, 1.15);
    p.rotate(7);
}

int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

TEST(ShowcasePainter, TallShapesMatchOnePlainFill)
{
    const QRectF frame(10.25, 5.5, 150, 210);
    const QColor fill = QColor::fromRgbF(0.2f, 0.6f, 1, 0.45f);
    struct Case {
        ShowcaseLayer layer;
        QBrush reference;
    };
    ShowcaseLayer gradient = ShowcaseLayer::rect(frame, 26, fill);
    gradient.gradient = ShowcaseLayer::Gradient::vertical;
    gradient.fill2 = QColor::fromRgbF(1, 0.3f, 0.1f, 0.7f);
    QLinearGradient g(0, 0, 0, frame.height());
    g.setColorAt(0, gradient.fill);
    g.setColorAt(1, gradient.fill2);
    const Case cases[] = {
        {ShowcaseLayer::rect(frame, 26, fill), fill},
        {ShowcaseLayer::capsule(frame, fill), fill},
        {ShowcaseLayer::circle(frame, fill), fill},
        {gradient, g},
    };
    for (const bool clipped : {false, true})
        for (const Case& c : cases) {
            QImage banded = blank();
            {
                QPainter p(&banded);
                place(p, clipped);
                ShowcasePainter().paint(p, c.layer);
            }
            QImage plain = blank();
            {
                QPainter p(&plain);
                place(p, clipped);
                p.translate(frame.topLeft());
                p.fillPath(ShowcasePainter::shapePath(c.layer), c.reference);
            }
            EXPECT_LE(largestDifference(banded, plain), 1) << int(c.layer.shape) << " clipped " << clipped;
        }
}

} // namespace vesk::test::showcase_painter_test
