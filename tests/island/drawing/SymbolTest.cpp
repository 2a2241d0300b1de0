#include "vesk/island/drawing/Symbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test::symbol_test {

using namespace vesk;

TEST(Symbols, EveryNameTheIslandUsesHasAGlyphInsideItsGrid)
{
    // Pill leads and buttons, the quiet-mode pills, the clear button, the battery bolt and the logo.
    const QStringList used{"record.circle", "alarm.fill", "arrow.down.circle.fill", "phone.down.fill", "phone.fill",
                           "phone.arrow.down.left", "bolt.fill", "xmark", "moon.fill", "sun.max.fill", "bell.fill",
                           "tray.full.fill", "checkmark.circle.fill", "timer", "music.note", "camera.viewfinder",
                           "eye", "MenuBarIcon"};
    for (const QString& name : used) {
        ASSERT_TRUE(Symbols::has(name)) << name.toStdString();
        for (auto w : {Symbols::Weight::regular, Symbols::Weight::bold}) {
            const QPainterPath p = Symbols::outline(name, w);
            EXPECT_FALSE(p.isEmpty()) << name.toStdString();
            const QRectF grid(QPointF(0, 0), Symbols::designSize(name));
            EXPECT_TRUE(grid.adjusted(-0.5, -0.5, 0.5, 0.5).contains(p.boundingRect())) << name.toStdString();
        }
    }
    EXPECT_TRUE(Symbols::names().contains("xmark"));
}

TEST(Symbols, PaintsInTheGivenColourAndRefusesUnknownNames)
{
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    EXPECT_FALSE(Symbols::paint(p, "no.such.symbol", QRectF(0, 0, 48, 48), Qt::red));
    EXPECT_TRUE(Symbols::paint(p, "checkmark.circle.fill", QRectF(0, 0, 48, 48), QColor(255, 0, 0)));
    p.end();
    // The disc is filled; its check mark is cut out.
    const QColor rim = img.pixelColor(6, 24);
    EXPECT_EQ(rim, QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_LT(qAlpha(img.pixel(21, 31)), 60); // the check's corner is a hole in the disc
    // A bolder weight covers more of the grid.
    auto area = [](const QPainterPath& path) {
        QImage m(96, 96, QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::transparent);
        QPainter mp(&m);
        mp.scale(4, 4);
        mp.fillPath(path, Qt::white);
        mp.end();
        int n = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                n += qAlpha(m.pixel(x, y)) > 127;
        return n;
    };
    EXPECT_GT(area(Symbols::outline("xmark", Symbols::Weight::bold)), area(Symbols::outline("xmark")));
}

TEST(Symbols, FitsIntoItsBoxKeepingItsAspect)
{
    const QRectF box(10, 10, 52, 15);
    const QRectF logo = Symbols::path("MenuBarIcon", box).boundingRect();
    EXPECT_NEAR(logo.center().x(), box.center().x(), 0.5);
    EXPECT_LE(logo.height(), 15.01);
    EXPECT_LE(logo.width(), 26.1); // 26 × 15 scaled by 1
    EXPECT_EQ(Symbols::sizeForPointSize("bolt.fill", 8), QSizeF(8, 8));
    EXPECT_TRUE(Symbols::path("xmark", QRectF(0, 0, 0, 10)).isEmpty());
}

} // namespace vesk::test::symbol_test
