/*
 * Checks the content of a pill and the small glyphs drawn in it, both as numbers and as pixels.
 * The animated glyphs share an engine that the tests step by hand: appeared() starts the motion,
 * and m.at() moves to a point in time at which the current value is read. What is set before
 * appeared() decides where the motion starts, while a new battery level set later animates from
 * the one shown. LeadPainter draws whichever lead it is given, so its tests cover colour, label
 * and wiggle together.
 */
#include "island/IslandTestSupport.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/views/PillContentGlyphs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test::pill_content_test {

using namespace vesk;
using test::ManualEngine;

namespace {

// Paints without a window at scale 1, so pixel coordinates equal the glyph's layout coordinates.
QImage paintLead(const LeadPainter& lead, QSize size = {38, 38})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    lead.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

} // namespace

TEST(PillContent, TintsAndPalette)
{
    EXPECT_EQ(color(Tint::neutral), QColor(Qt::white));
    EXPECT_EQ(color(Tint::green), QColor(48, 209, 88));
    EXPECT_EQ(color(Tint::red), QColor(255, 69, 58));
    EXPECT_EQ(color(Tint::amber), QColor(255, 214, 10));
    EXPECT_EQ(color(Tint::orange), QColor(255, 159, 10));
    EXPECT_EQ(color(Tint::indigo), QColor(94, 92, 230));
    EXPECT_EQ(color(Tint::blue), QColor(10, 132, 255));
    EXPECT_EQ(Palette::mint(), QColor(127, 214, 200));
    EXPECT_EQ(&Palette::blue(), &Palette::blue()); // made once, shared
}

TEST(PillContent, ComparedFieldByField)
{
    PillContent a;
    a.id = "x";
    a.lead = PillContent::Lead::symbol("bell.fill", Tint::amber);
    a.title = "Hello";
    PillContent b = a;
    EXPECT_EQ(a, b);
    // One field changes at a time and b is reset in between, so a comparison that skipped ambient
    // or dragURL would fail here.
    b.ambient = QColor(1, 2, 3);
    EXPECT_NE(a, b);
    b = a;
    b.dragURL = QUrl::fromLocalFile("/tmp/a.png");
    EXPECT_NE(a, b);
    EXPECT_NE(PillContent::Lead::battery(0.5, true, Tint::red), PillContent::Lead::battery(0.5, false, Tint::red));
    EXPECT_EQ(PillContent::Lead::logo().kind(), PillContent::Lead::Case::logo);
}

TEST(BatteryGlyph, FillIsAtLeastASliverAndAtMostFull)
{
    const QRectF frame(0, 0, 28, 28);
    // The fill keeps a width of 2 at zero and at negative levels, so an empty battery still shows
    // something.
    EXPECT_DOUBLE_EQ(BatteryGlyph::layout(frame, 0).fill.width(), 2);
    EXPECT_DOUBLE_EQ(BatteryGlyph::layout(frame, -1).fill.width(), 2);
    // Levels above 1 count as 1: the body is 25 wide, less 2 on each side, which leaves 21.
    EXPECT_DOUBLE_EQ(BatteryGlyph::layout(frame, 1.7).fill.width(), 21);
    const auto l = BatteryGlyph::layout(frame, 0.5);
    EXPECT_DOUBLE_EQ(l.body.width(), 25);
    EXPECT_DOUBLE_EQ(l.fill.left(), l.body.left() + 2);
    EXPECT_DOUBLE_EQ(l.fill.height(), 9);
    EXPECT_DOUBLE_EQ(l.nub.left(), l.body.right() + 1);
    EXPECT_DOUBLE_EQ(l.nub.height(), 4.5);
}

TEST(BatteryGlyph, FillsUpToItsLevelWhenItAppears)
{
    ManualEngine m;
    BatteryGlyph gauge(&m.engine);
    gauge.set(0.1, true, Palette::green(), false);
    gauge.appeared();
    EXPECT_DOUBLE_EQ(gauge.shown(), 0.04); // 0.1 − 0.45 is below the floor
    // The fill has not moved yet at 0.29, so the rise begins after a pause; by 1.41 it rests on
    // the level itself.
    m.at(0.29);
    EXPECT_DOUBLE_EQ(gauge.shown(), 0.04);
    m.at(0.8);
    EXPECT_GT(gauge.shown(), 0.04);
    m.at(1.41);
    EXPECT_DOUBLE_EQ(gauge.shown(), 0.1);

    // Without charging the rise starts only 0.2 below the level: 0.8 - 0.2 = 0.6, well above the
    // floor of 0.04.
    BatteryGlyph idle(&m.engine);
    idle.set(0.8, false, Qt::white, false);
    idle.appeared();
    EXPECT_NEAR(idle.shown(), 0.6, 1e-12);
}

TEST(BatteryGlyph, ReducedShowsTheLevelAtOnceButLevelChangesStillAnimate)
{
    ManualEngine m;
    BatteryGlyph gauge(&m.engine);
    // The last argument is the reduced flag. It skips the rise on appearing, so the level is there
    // before the engine is stepped.
    gauge.set(0.7, false, Qt::white, true);
    gauge.appeared();
    EXPECT_DOUBLE_EQ(gauge.shown(), 0.7);
    // A change of level while on screen animates even when reduced: between the two levels at 0.3,
    // arrived by 0.61.
    gauge.set(0.2, false, Qt::white, true);
    m.at(0.3);
    EXPECT_GT(gauge.shown(), 0.2);
    EXPECT_LT(gauge.shown(), 0.7);
    m.at(0.61);
    EXPECT_DOUBLE_EQ(gauge.shown(), 0.2);
}

TEST(BatteryGlyph, AccessibilityLabel)
{
    EXPECT_EQ(BatteryGlyph::accessibilityLabel(0.5, false), "Battery 50 percent");
    // 12.5 percent is rounded up to 13; cutting off the fraction would say 12.
    EXPECT_EQ(BatteryGlyph::accessibilityLabel(0.125, true), "Charging, 13 percent");
    EXPECT_EQ(VeskLogoReveal::accessibilityLabel(), "vesk");
}

TEST(VeskLogoReveal, SweepsFromLeftToRight)
{
    ManualEngine m;
    VeskLogoReveal logo(&m.engine);
    logo.appeared();
    EXPECT_DOUBLE_EQ(logo.shown(), 0);
    m.at(0.15 + 1.1);
    // The sweep ends at 1.15, past the right edge at 1, because the mask's soft edge trails 0.15
    // behind it. Stopping at 1 would leave the right side of the logo partly covered.
    EXPECT_DOUBLE_EQ(logo.shown(), 1.15);
    logo.setReduced(true);
    VeskLogoReveal reduced(&m.engine);
    // The flag is set before appeared(), so appearing goes straight to the end value without a
    // step of the engine.
    reduced.setReduced(true);
    reduced.appeared();
    EXPECT_DOUBLE_EQ(reduced.shown(), 1.15);

    EXPECT_DOUBLE_EQ(VeskLogoReveal::maskAlpha(0.2, 0.5), 1);
    EXPECT_DOUBLE_EQ(VeskLogoReveal::maskAlpha(0.6, 0.5), 0);
    // Inside the soft edge the alpha is the distance behind the sweep divided by 0.15: (0.5 -
    // 0.425) / 0.15 = 0.5.
    EXPECT_NEAR(VeskLogoReveal::maskAlpha(0.425, 0.5), 0.5, 1e-9);
    EXPECT_NEAR(VeskLogoReveal::maskAlpha(1.0, 1.15), 1, 1e-9); // fully uncovered at the end
    EXPECT_DOUBLE_EQ(VeskLogoReveal::maskAlpha(0.0, 0.0), 0);

    // Fully shown, the logo is drawn.
    const QRectF frame(0, 0, 28, 28);
    QImage img(28, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    reduced.paint(p, frame);
    p.end();
    int opaque = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            opaque += qAlpha(img.pixel(x, y)) > 200;
    // A loose floor out of 784 pixels: it shows that the logo is drawn without fixing its exact
    // outline.
    EXPECT_GT(opaque, 40);
}

TEST(LeadGlow, SwingsSwellsAndGlows)
{
    const auto off = LeadGlow::effectAt(0);
    const auto on = LeadGlow::effectAt(1);
    EXPECT_DOUBLE_EQ(off.rotation, -6);
    EXPECT_DOUBLE_EQ(on.rotation, 18);
    EXPECT_DOUBLE_EQ(off.scale, 0.94);
    EXPECT_DOUBLE_EQ(on.scale, 1.08);
    EXPECT_DOUBLE_EQ(off.shadowOpacity, 0.45);
    EXPECT_DOUBLE_EQ(on.shadowOpacity, 0.85);
    EXPECT_DOUBLE_EQ(off.shadowRadius, 5);
    EXPECT_DOUBLE_EQ(on.shadowRadius, 9);

    ManualEngine m;
    LeadGlow glow(&m.engine);
    glow.setOn(true, Qt::red);
    EXPECT_FALSE(glow.isPulsing()); // not on screen yet
    glow.appeared();
    EXPECT_TRUE(glow.isPulsing());
    // One way takes 1.4, then the phase runs back, so at 2.1 it is below 1 again.
    m.at(1.4);
    EXPECT_DOUBLE_EQ(glow.phase(), 1);
    m.at(2.1);
    EXPECT_LT(glow.phase(), 1); // and back
    glow.setOn(false, Qt::red);
    EXPECT_FALSE(glow.isPulsing());
    // Switched off, the glow leaves the size alone with a scale of 1, which differs from the 0.94
    // of phase 0.
    EXPECT_EQ(glow.effect().scale, 1);
}

TEST(LeadPainter, SymbolsInTheirTintAndChargingBatteriesGreen)
{
    ManualEngine m;
    LeadPainter lead(&m.engine);
    lead.set(PillContent::Lead::symbol("stop.fill", Tint::neutral), false, false);
    lead.appeared();
    EXPECT_EQ(paintLead(lead, {28, 28}).pixelColor(14, 14), QColor(Qt::white));

    // Charging overrides the red tint with green. Reduced is on so that the full level shows at
    // once; otherwise the fill would start its rise at 1.0 - 0.45 = 0.55.
    lead.set(PillContent::Lead::battery(1.0, true, Tint::red), false, true);
    lead.appeared();
    const QImage img = paintLead(lead, {28, 28});
    const auto fill = BatteryGlyph::layout(QRectF(0, 0, 28, 28), 1.0).fill;
    // The sample lies a little inside the fill, away from its edge, where antialiasing would blend
    // the colour.
    EXPECT_EQ(img.pixelColor(int(fill.left()) + 2, int(fill.top()) + 1), Palette::green());
    EXPECT_EQ(lead.accessibilityLabel(), "Charging, 100 percent");
}

TEST(LeadPainter, WigglesOnlyWhenAskedAndNotReduced)
{
    ManualEngine m;
    LeadPainter lead(&m.engine);
    lead.set(PillContent::Lead::symbol("alarm.fill", Tint::orange), true, true);
    lead.appeared();
    EXPECT_FALSE(lead.isWiggling());
    // Only the reduced flag changes, and the wiggle starts without a second appeared().
    lead.set(PillContent::Lead::symbol("alarm.fill", Tint::orange), true, false);
    EXPECT_TRUE(lead.isWiggling());
    // A run of 0.6 s after a 0.4 s pause, then again.
    m.at(0.3);
    EXPECT_DOUBLE_EQ(lead.wiggleAngle(), 0);
    m.at(0.55);
    EXPECT_NE(lead.wiggleAngle(), 0);
    // These two steps cross the end of the first run, 0.4 + 0.6 = 1.0, after which the wiggle must
    // carry on.
    m.at(1.0);
    m.at(1.01);
    EXPECT_TRUE(lead.isWiggling());
    lead.disappeared();
    EXPECT_FALSE(lead.isWiggling());
    // Leaving the screen must also release the engine; an animation left behind would keep it
    // ticking.
    EXPECT_FALSE(m.engine.isTicking());
}

} // namespace vesk::test::pill_content_test
