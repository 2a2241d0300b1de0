/*
 * Reads the look of small controls from rendered pixels and from style functions called directly.
 * Drawing tests render onto a cleared image and sample points chosen to lie on the plate, in the
 * rim or just outside the shape. The press animation runs on an engine whose clock is a local
 * variable, so a test sets the time and then ticks to make progress change. Colours and sizes are
 * compared exactly, while blended pixels get a tolerance or a range.
 */
#include "vesk/island/drawing/GlassButton.h"
#include "vesk/island/drawing/GlassTile.h"
#include "vesk/island/drawing/KindAccent.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/drawing/RowButtonStyle.h"
#include "vesk/island/drawing/VeskStyle.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::glass_button_test {

using namespace vesk;

TEST(KindAccent, EachKindHasItsColour)
{
    struct Case {
        ActivityKind kind;
        QColor colour;
    };
    const Case cases[] = {
        {ActivityKind::screenshot, {94, 92, 230}},   {ActivityKind::timer, {255, 159, 10}},
        {ActivityKind::music, {191, 90, 242}},       {ActivityKind::download, {100, 210, 255}},
        {ActivityKind::recording, {94, 92, 230}},    {ActivityKind::battery, {10, 132, 255}},
        {ActivityKind::call, {255, 69, 58}},         {ActivityKind::notification, {255, 214, 10}},
        {ActivityKind::ai, {48, 209, 88}},           {ActivityKind::fileTray, {10, 132, 255}},
        {ActivityKind::welcome, {255, 55, 95}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accent(c.kind), c.colour) << toString(c.kind).toStdString();
    // Kinds that share a colour are tied together, so changing one of a pair fails here even if
    // its table row is changed too.
    EXPECT_EQ(accent(ActivityKind::recording), accent(ActivityKind::screenshot));
    EXPECT_EQ(accent(ActivityKind::battery), accent(ActivityKind::fileTray));
    EXPECT_EQ(accent(ActivityKind::timer), Palette::orange());
}

TEST(GlassButton, BorderedWithoutTintProminentWithTint)
{
    GlassButton button("Reply");
    button.resize(button.sizeHint());
    EXPECT_EQ(button.sizeHint().height(), 24);
    button.setControlSize(GlassButton::ControlSize::large);
    EXPECT_EQ(button.sizeHint().height(), 30);
    // The hint has grown from 24 to 30 high, and the lambda below renders at the button's current
    // size, so it is resized again.
    button.resize(button.sizeHint());

    auto centreLeft = [&] {
        QImage img(button.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        button.render(&img);
        return img.pixelColor(3, button.height() / 2); // on the plate, clear of the text
    };
    const QColor bordered = centreLeft();
    EXPECT_GT(bordered.alpha(), 15);
    EXPECT_LT(bordered.alpha(), 80); // translucent: what lies behind shows through
    button.setTint(QColor(255, 0, 0));
    const QColor prominent = centreLeft();
    // Equality includes alpha, so the tinted plate has to be fully opaque, unlike the bordered
    // one.
    EXPECT_EQ(prominent, QColor(255, 0, 0));
}

TEST(RowButtonStyle, SizeAndPressedLook)
{
    // Width gains 18 and each side is at least 24: 2 + 18 = 20 is raised to 24, while 40 + 18 = 58
    // stands. Height gets no padding, so 10 becomes 24 and 30 stays.
    EXPECT_EQ(RowButtonStyle::sizeFor(QSizeF(2, 10)), QSizeF(24, 24));
    EXPECT_EQ(RowButtonStyle::sizeFor(QSizeF(40, 30)), QSizeF(58, 30));
    EXPECT_DOUBLE_EQ(RowButtonStyle::fillOpacity(0), 0.12);
    EXPECT_DOUBLE_EQ(RowButtonStyle::fillOpacity(1), 0.22);
    EXPECT_DOUBLE_EQ(RowButtonStyle::scale(1), 0.95);
    const QRectF r(0, 0, 40, 24);
    // Scaling is about the centre: 40 wide becomes 38, from x 1 to 39. Scaling about the origin
    // would move the centre to (19, 11.4).
    const QRectF pressed = RowButtonStyle::transform(r, 1).mapRect(r);
    EXPECT_NEAR(pressed.width(), 38, 1e-9);
    EXPECT_EQ(pressed.center(), r.center());
    // The shape is the hit area: a capsule's corner is not part of it.
    RowButtonStyle style;
    // The end of a 24-high capsule has radius 12 around (12, 12), and this point is about 16 away
    // from it.
    EXPECT_FALSE(style.hits(r, QPointF(0.5, 0.5)));
    EXPECT_TRUE(style.hits(r, QPointF(20, 12)));
}

TEST(RowButton, PressEasesInOverATenthOfASecondAndBack)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    RowButton button(&engine);
    button.setText("Copy");
    button.resize(button.sizeHint());
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(button.width() / 2, button.height() / 2));
    now = 0.06;
    engine.tick();
    EXPECT_GT(button.pressProgress(), 0.3);
    EXPECT_LT(button.pressProgress(), 1.0);
    // Past a tenth of a second since the press at 0, so progress must have landed on exactly 1.
    // The release happens at 0.13, which leaves the way back the same 0.13 seconds.
    now = 0.13;
    engine.tick();
    EXPECT_DOUBLE_EQ(button.pressProgress(), 1.0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(button.width() / 2, button.height() / 2));
    now = 0.26;
    engine.tick();
    EXPECT_DOUBLE_EQ(button.pressProgress(), 0.0);
    EXPECT_EQ(clicks, 1);

    // A press in the rounded-away corner is not a press of the button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
}

TEST(GlassTile, FadesDownwardAndKeepsItsRimInsideTheShape)
{
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(10, 10, 80, 40), 8, 8);
    const GlassTile tile{shape};
    QPainter painter(&image);
    tile.paintBackground(painter);
    tile.paintBorder(painter);
    painter.end();

    // Background: white 10 % at the top fading to 5.5 % at the bottom (on black, the grey level).
    const int top = qGray(image.pixel(50, 12)), bottom = qGray(image.pixel(50, 48));
    // Works out to about 26, so grey levels 21 to 32 pass; the bottom expects about 14.
    EXPECT_NEAR(top, 255 * 0.10 * (1 - 0.05) + 2, 6) << "just under the rim";
    EXPECT_NEAR(bottom, 255 * 0.055, 4);
    EXPECT_GT(top, bottom);
    // The rim lies inside: the row under the top edge is brighter than the fill below it, and
    // nothing is drawn outside the shape.
    EXPECT_GT(qGray(image.pixel(50, 10)), qGray(image.pixel(50, 20)));
    // The shape starts at 10 in both directions, so row 9 and column 9 are the first pixels
    // outside. A rim stroked centred on the outline would spill into them.
    EXPECT_EQ(image.pixel(50, 9), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(9, 30), QColor(Qt::black).rgb());
}

} // namespace vesk::test::glass_button_test
