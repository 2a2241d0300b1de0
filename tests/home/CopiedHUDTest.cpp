// The "Copied" wings: where the two wings sit around the notch, the purple bookmark and its one
// bounce as the view lands.
#include "vesk/home/views/CopiedHUD.h"
#include "vesk/home/views/HomeViews.h"
#include "vesk/island/views/IslandViews.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vesk::test::copied_hud_test {

using CopiedHUD::Wings;

namespace {

SurfaceViewInput input()
{
    return {IslandSurface::hud(HUDPresentation{HUDPresentation::Kind::copied, 0, false, QString()}), QSizeF(200, 32)};
}

bool purple(QRgb pixel)
{
    const QColor c = QColor::fromRgba(pixel);
    return c.alpha() > 200 && c.blue() > 200 && c.red() > 150 && c.green() < 130;
}

} // namespace

TEST(CopiedHUD, WingsSitOnEitherSideOfTheNotchWithAPurpleBookmark)
{
    EXPECT_EQ(Wings::leftWing(QSizeF(356, 32), QSizeF(200, 32)), QRectF(13, 0, 65, 32));
    EXPECT_EQ(Wings::rightWing(QSizeF(356, 32), QSizeF(200, 32)), QRectF(278, 0, 65, 32));

    Wings wings(input(), nullptr);
    wings.resize(356, 32);
    wings.show();
    EXPECT_TRUE(wings.landed());
    EXPECT_EQ(wings.accessibleName(), "Copied");
    QImage image(wings.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    wings.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(purple(image.pixel(21, 12))); // the bookmark's body
    EXPECT_EQ(qAlpha(image.pixel(178, 16)), 0); // the notch stays clear
    EXPECT_EQ(qAlpha(image.pixel(5, 16)), 0);   // the edge inset
}

TEST(CopiedHUD, TheBookmarkBouncesOnceWhenShown)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    Wings wings(input(), &engine);
    EXPECT_FALSE(wings.landed());
    wings.resize(356, 32);
    wings.show();
    EXPECT_TRUE(wings.landed());
    EXPECT_LT(wings.bookmarkScale(), 1);
    double peak = 0;
    for (int i = 0; i < 120; ++i) {
        now += 1.0 / 60;
        engine.tick();
        peak = std::max(peak, wings.bookmarkScale());
    }
    EXPECT_GT(peak, 1.0);
    EXPECT_NEAR(wings.bookmarkScale(), 1.0, 1e-3);
    // Shown again without being built anew: no second bounce.
    wings.hide();
    wings.show();
    EXPECT_NEAR(wings.bookmarkScale(), 1.0, 1e-3);
}

TEST(CopiedHUD, TheIslandRoutesTheCopiedDisplayToTheWings)
{
    IslandViews views;
    views.merge(HomeViews::make(nullptr));
    auto view = makeSurfaceView(views, input(), DropActions{});
    EXPECT_TRUE(dynamic_cast<Wings*>(view.get()));
}

} // namespace vesk::test::copied_hud_test
