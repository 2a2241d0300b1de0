// The spectrum's loop heights, its three looks, and when its loop runs.
#include "support/TestSupport.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/music/views/SpectrumOrSkip.h"
#include "vesk/music/views/SpectrumView.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace vesk::test::spectrum_view_test {

TEST(SpectrumView, LoopHeights)
{
    const auto second = SpectrumView::levels(1, false);
    EXPECT_NEAR(second[0], (std::sin(1.7) * 0.5 * 0.35 + 0.75) * 12, 1e-9);
    EXPECT_NEAR(second[0], 11.08, 0.01);
    for (const bool tall : {false, true})
        for (int bar = 0; bar < 4; ++bar) {
            const auto loop = SpectrumView::levels(bar, tall);
            EXPECT_EQ(loop[72], loop[0]);
            const auto [low, high] = std::minmax_element(loop.begin(), loop.end());
            EXPECT_GE(*low, 3);
            EXPECT_LE(*high, SpectrumView::viewHeight(tall));
        }
    const auto clamped = SpectrumView::levels(1, false);
    EXPECT_EQ(*std::max_element(clamped.begin(), clamped.end()), 12) << "the tall swing reaches the view's height";
    const auto fourth = SpectrumView::levels(3, false); // base 5: swings below the minimum
    EXPECT_EQ(*std::min_element(fourth.begin(), fourth.end()), 3);
}

TEST(SpectrumView, RestingStillAndMoving)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    SpectrumView view(&engine);
    view.show();
    EXPECT_EQ(view.heights(), (std::array<double, 4>{0, 0, 0, 0})) << "never updated";

    // Not playing: four bars 5 high, faded, whatever the height.
    for (const bool tall : {false, true}) {
        const auto input = SpectrumView::input(false, tall, std::nullopt, false, true);
        EXPECT_FALSE(input.moving);
        EXPECT_NEAR(input.color.alphaF(), 0.4, 0.01);
        view.apply(input);
        EXPECT_EQ(view.heights(), (std::array<double, 4>{5, 5, 5, 5}));
        EXPECT_EQ(view.size(), QSize(17, tall ? 14 : 12)) << "the fourth bar's overhang included";
        EXPECT_FALSE(engine.isTicking());
    }

    // Playing without motion (either flag, or the island unseen): base heights, still.
    for (const auto& [reduce, visible] : {std::pair{true, true}, std::pair{false, false}}) {
        const auto input = SpectrumView::input(true, true, QColor(255, 0, 0), reduce, visible);
        EXPECT_FALSE(input.moving);
        EXPECT_NEAR(input.color.alphaF(), 0.95, 0.01);
        view.apply(input);
        EXPECT_EQ(view.heights(), (std::array<double, 4>{8, 14, 10, 6}));
        EXPECT_FALSE(engine.isTicking());
    }
    view.apply(SpectrumView::input(true, false, std::nullopt, true, true));
    EXPECT_EQ(view.heights(), (std::array<double, 4>{7, 12, 8, 5}));
    EXPECT_EQ(view.barRect(1), QRectF(5, 0, 3, 12));

    // Moving: the loop plays linearly between its samples and starts over after six seconds.
    const auto moving = SpectrumView::input(true, false, std::nullopt, false, true);
    int layouts = 0;
    QObject::connect(&engine, &AnimationEngine::layoutFrame, [&] { ++layouts; });
    view.apply(moving);
    EXPECT_TRUE(engine.isTicking());
    EXPECT_EQ(engine.interval(), SpectrumView::frameIntervalMs) << "the bars alone need no more frames";
    const auto loop = SpectrumView::levels(1, false);
    EXPECT_NEAR(view.heights()[1], loop[0], 1e-9);
    now = 1.5 * 6.0 / 72; // halfway between the second and third samples
    engine.tick();
    EXPECT_NEAR(view.heights()[1], (loop[1] + loop[2]) / 2, 1e-6);
    EXPECT_EQ(layouts, 0) << "the bars repaint themselves; the island around them stays laid out";

    // The same input again does not restart it; a new tint does.
    view.apply(moving);
    EXPECT_NEAR(view.heights()[1], (loop[1] + loop[2]) / 2, 1e-6);
    view.apply(SpectrumView::input(true, false, QColor(0, 0, 255), false, true));
    EXPECT_NEAR(view.heights()[1], loop[0], 1e-9);

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    EXPECT_GT(qAlpha(image.pixel(6, 6)), 200) << "the second bar is painted";
    EXPECT_EQ(qAlpha(image.pixel(4, 6)), 0) << "between the bars";

    // Hidden, nothing runs; shown again, it moves again.
    view.hide();
    EXPECT_FALSE(engine.isTicking());
    view.show();
    EXPECT_TRUE(view.isMoving());
    view.apply(SpectrumView::input(false, false, std::nullopt, false, true));
    EXPECT_FALSE(view.isMoving());
    EXPECT_FALSE(engine.isTicking());
}

// The fourth bar sits at 14 and is 3 wide: it overhangs the 16-wide frame it is placed by and is
// drawn whole, through the spectrum-or-skip view that holds it too.
TEST(SpectrumView, TheFourthBarIsDrawnWholePastTheFrame)
{
    QWidget host;
    host.resize(60, 20);
    auto* holder = new SpectrumOrSkip({nullptr, nullptr, nullptr}, &host);
    holder->set(true, false, QColor(Qt::white));
    holder->move(20, 4);
    host.show();
    EXPECT_EQ(holder->spectrum()->barRect(3), QRectF(14, 6 - 2.5, 3, 5));

    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    host.render(&image, {}, {}, QWidget::DrawChildren); // the children alone, on transparency
    const int middle = 4 + 6;
    for (const int x : {14, 15, 16})
        EXPECT_GT(qAlpha(image.pixel(20 + x, middle)), 200) << "column " << x << " of the fourth bar";
    EXPECT_EQ(qAlpha(image.pixel(20 + 13, middle)), 0) << "between the third and fourth bars";
    EXPECT_EQ(qAlpha(image.pixel(20 + 17, middle)), 0) << "past the fourth bar";
}

} // namespace vesk::test::spectrum_view_test
