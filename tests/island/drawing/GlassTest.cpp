/*
 * Paints the island's material and the glass plate onto transparent canvases and checks single
 * pixels for opacity, light and tint. The helpers fix one geometry, so the sample points keep
 * their meaning from test to test: the band on top, the body below it, the ears at the sides. What
 * lies behind is simulated by a provider returning plain red, which makes any see-through show up
 * as red exceeding blue. The last test instead compares whole images, drawn once directly and once
 * in bands.
 */
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskMaterial.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace vesk::test::glass_test {

using namespace vesk;

namespace {

// A new QImage holds uninitialised memory; clearing it makes zero alpha mean that nothing was
// painted there.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// The size matches the rectangle that paintMaterial fills. The glass value runs from 0, plain
// black, to 1, fully frosted.
VeskMaterial expandedMaterial(double glass)
{
    VeskMaterial m;
    m.metrics.width = 220;
    m.metrics.height = 100;
    m.metrics.bottomRadius = 20;
    m.metrics.earWidth = 10;
    m.metrics.earHeight = 24;
    m.metrics.glass = glass;
    m.bandHeight = 32;
    return m;
}

QImage paintMaterial(const VeskMaterial& m, GlassContext context = {})
{
    QImage img = canvas(220, 100);
    QPainter p(&img);
    m.paint(p, QRectF(0, 0, 220, 100), context);
    return img;
}

// A backdrop provider that sees bright red behind everything.
const BackdropProvider redBackdrop = [](const QWidget*, const QRectF& r) {
    // A size below half a pixel rounds to 0, which would give a null image, so each side is kept
    // at 1 or more.
    QImage img(r.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(255, 0, 0));
    return img;
};

} // namespace

TEST(VeskMaterial, RestingAndCompactIslandIsOneBlackFill)
{
    const VeskMaterial m = expandedMaterial(0);
    EXPECT_FALSE(m.drawsFrostedLayer(false));
    const QImage img = paintMaterial(m);
    // QColor equality covers alpha as well, so these points must be opaque black and not merely
    // dark.
    EXPECT_EQ(img.pixelColor(110, 95), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(110, 5), QColor(0, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(1, 14)), 0); // inside the left ear's flare
    EXPECT_EQ(qAlpha(img.pixel(218, 14)), 0);
}

TEST(VeskMaterial, ExpandedMaterialIsLitBelowTheBandAndBlackInIt)
{
    const QImage img = paintMaterial(expandedMaterial(1));
    const QColor bottom = img.pixelColor(110, 95);
    const QColor band = img.pixelColor(110, 8);
    EXPECT_EQ(bottom.alpha(), 255);
    EXPECT_GT(bottom.red(), 15); // bottom sheen and edge light
    EXPECT_LT(band.red(), 4);    // the top band stays black
    EXPECT_EQ(qAlpha(img.pixel(1, 14)), 0);

    // Half way the black fill and the frosted layer cross-fade.
    const QColor half = paintMaterial(expandedMaterial(0.5)).pixelColor(110, 95);
    // At 0.5 the pixel must lie strictly between black and the full glass, which rules out a
    // switch from one to the other.
    EXPECT_GT(half.red(), 2);
    EXPECT_LT(half.red(), bottom.red());
}

TEST(VeskMaterial, ReduceTransparencyMakesItPlainBlack)
{
    QWidget host;
    // The red provider is passed on purpose: reduced transparency has to win over an available
    // backdrop, and the exact black also excludes sheen and edge light.
    const QImage img = paintMaterial(expandedMaterial(1), {true, &host, &redBackdrop});
    for (QPoint p : {QPoint(110, 95), QPoint(110, 50), QPoint(30, 80)})
        EXPECT_EQ(img.pixelColor(p), QColor(0, 0, 0));
}

TEST(VeskMaterial, BlursWhatLiesBehindWhenTheBackdropIsAvailable)
{
    QWidget host;
    const QImage opaque = paintMaterial(expandedMaterial(1), {false, &host});
    const QImage seen = paintMaterial(expandedMaterial(1), {false, &host, &redBackdrop});
    EXPECT_GT(seen.pixelColor(110, 95).red(), opaque.pixelColor(110, 95).red() + 40);
    // Neutral light would raise red and blue alike, so the gap between them shows that the
    // backdrop's colour came through.
    EXPECT_GT(seen.pixelColor(110, 95).red(), seen.pixelColor(110, 95).blue() + 40);
}

TEST(VeskMaterial, BandFractionAndAmbientGlow)
{
    VeskMaterial m = expandedMaterial(1);
    // Band height over surface height, 32 / 100. At height 0 there is nothing to divide by and the
    // answer is 1; at height 20 the ratio 1.6 is capped to 1.
    EXPECT_DOUBLE_EQ(m.bandFraction(), 0.32);
    m.metrics.height = 0;
    EXPECT_DOUBLE_EQ(m.bandFraction(), 1);
    m.metrics.height = 20; // band deeper than the surface
    EXPECT_DOUBLE_EQ(m.bandFraction(), 1);

    VeskMaterial plain = expandedMaterial(1);
    VeskMaterial tinted = expandedMaterial(1);
    tinted.ambient = QColor(0, 255, 0);
    const QColor a = paintMaterial(plain).pixelColor(110, 96);
    const QColor b = paintMaterial(tinted).pixelColor(110, 96);
    // The untinted material has light of its own near the bottom edge, so the glow is measured as
    // a difference at the same pixel.
    EXPECT_GT(b.green(), a.green() + 10);
}

TEST(VeskGlass, PlateWithShadowAndOpaqueBaseWithoutBackdrop)
{
    QImage img = canvas(240, 80);
    {
        // The plate covers y 10 to 54 of an 80-high canvas, leaving room for the shadow below. The
        // inner scope ends the painter before pixels are read.
        QPainter p(&img);
        VeskGlass{CapsuleShape{}, std::nullopt}.paint(p, QRectF(20, 10, 200, 44));
    }
    EXPECT_EQ(img.pixelColor(120, 32).alpha(), 255);
    EXPECT_LT(img.pixelColor(120, 32).red(), 90);
    // The shadow below the plate: black, faint.
    const QColor shadow = img.pixelColor(120, 58);
    EXPECT_GT(shadow.alpha(), 0);
    EXPECT_LT(shadow.alpha(), 80);
    EXPECT_EQ(shadow.red(), 0);
    // Outside the capsule's round end: nothing but shadow.
    EXPECT_LT(img.pixelColor(21, 11).alpha(), 60);
}

TEST(VeskGlass, AmbientGlowAndBackdropAndReduceTransparency)
{
    QWidget host;
    // Captured by reference below, so assigning it later changes what the same lambda paints with.
    const BackdropProvider* backdrop = nullptr;
    auto paint = [&](std::optional<QColor> ambient, bool rt) {
        QImage img = canvas(240, 80);
        QPainter p(&img);
        VeskGlass{CapsuleShape{}, ambient}.paint(p, QRectF(20, 10, 200, 44), {rt, &host, backdrop});
        return img;
    };
    EXPECT_GT(paint(QColor(0, 255, 0), false).pixelColor(118, 50).green(),
              paint(std::nullopt, false).pixelColor(118, 50).green() + 8);

    backdrop = &redBackdrop;
    const QColor seen = paint(std::nullopt, false).pixelColor(120, 32);
    EXPECT_GT(seen.red(), seen.blue() + 40);
    const QColor opaque = paint(std::nullopt, true).pixelColor(120, 32);
    // The red provider is still set here; nearly equal red and blue show that it no longer reaches
    // the plate.
    EXPECT_LT(std::abs(opaque.red() - opaque.blue()), 12);
    EXPECT_EQ(opaque.alpha(), 255);
}

// A shape drawn in bands of rows comes out as one fill, also inside a widget drawn through a scaled
// painter (the island's content at its shown size), where the world transform is the identity and
// the scale lies beside it.
TEST(VeskGlass, ShapesDrawnInBandsMatchOneFill)
{
    class Shapes final : public QWidget {
    public:
        bool banded = false;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Fractional edges give partly covered pixels, and the translucent brushes would
            // reveal a row painted twice or left out where two bands meet.
            const QRectF capsule(6.3, 5.7, 150, 31);
            const QRectF disc(40.2, 44.6, 48, 48);
            QRadialGradient glow(disc.center(), 24);
            glow.setColorAt(0, QColor(255, 138, 91, 150));
            glow.setColorAt(1, QColor(255, 138, 91, 0));
            const auto draw = [&](const QRectF& box, const std::function<void()>& shape) {
                if (banded)
                    GlassDrawing::inBands(p, box, shape, GlassDrawing::edgeBandRows);
                else
                    shape();
            };
            p.setBrush(glow);
            draw(disc, [&] { p.drawEllipse(disc); });
            p.setBrush(QColor(255, 255, 255, 40));
            draw(capsule, [&] { p.drawRoundedRect(capsule, 15.5, 15.5); });
        }
    };
    struct Case {
        const char* name;
        QTransform transform;
    };
    // The transforms move edges to other fractions of a pixel. In the last one the capsule's top
    // lands at 5.7 * 0.43 + 9.6 = 12.051.
    const Case cases[] = {{"plain", QTransform()},
                          {"scaled", QTransform::fromScale(0.79, 0.79)},
                          {"growing", QTransform(0.43, 0, 0, 0.43, 17.35, 9.6)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shapes widget;
        widget.resize(170, 100);
        QImage images[2] = {canvas(170, 100), canvas(170, 100)};
        for (int i = 0; i < 2; ++i) {
            widget.banded = i == 1;
            QPainter p(&images[i]);
            p.setTransform(c.transform);
            // DrawChildren without the window background flag keeps the widget's background out of
            // the image, so only the shapes are compared.
            widget.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        // No tolerance: a single differing pixel at a band's edge fails the case.
        EXPECT_EQ(images[0], images[1]);
    }
}

} // namespace vesk::test::glass_test
