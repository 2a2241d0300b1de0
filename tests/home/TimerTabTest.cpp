// The timer tab: the ruler's ticks and their fading, scrubbing by dragging, the preset chips and
// Start, and the keyboard's one-minute steps.
#include "vesk/core/HomeModel.h"
#include "vesk/home/views/TimerTab.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::timer_tab_test {

using HomeUI::Ruler;
using HomeUI::TimerTab;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QImage drawRuler(double width, double value, bool dragging)
{
    QImage image(int(width), 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    Ruler::draw(painter, QSizeF(width, 40), value, dragging);
    return image;
}

// Brightest grey in a column of the tick band.
int tickAt(const QImage& image, int x, int top = 5, int bottom = 19)
{
    int best = 0;
    for (int y = top; y < bottom; ++y)
        best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

} // namespace

TEST(TimerTab, TickOpacitiesAndTheMinutesDrawn)
{
    EXPECT_NEAR(Ruler::minorOpacity(3.5), 0.48, 1e-9);
    EXPECT_NEAR(Ruler::majorOpacity(10), 0.598, 1e-9);
    EXPECT_NEAR(Ruler::minorOpacity(0), 0.55, 1e-9);
    EXPECT_NEAR(Ruler::minorOpacity(24), 0.05, 1e-9);
    EXPECT_NEAR(Ruler::minorOpacity(25.5), 0.035, 1e-9); // keeps falling past the table's end
    EXPECT_NEAR(Ruler::majorOpacity(30), 0.05, 1e-9);

    struct Case {
        double width, value;
        int first, last;
    };
    for (const Case& c : {Case{300, 15, 1, 30}, Case{300, 1, 0, 16}, Case{300, 180, 166, 180}, Case{300, 90.6, 76, 105}}) {
        const auto [first, last] = Ruler::drawnRange(c.width, c.value);
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_EQ(last, c.last) << c.value;
    }
}

TEST(TimerTab, TheRulerEndsAtZeroAndAt180)
{
    // At 1 minute the major tick 0 sits one tick left of the needle and nothing lies beyond it.
    const QImage low = drawRuler(300, 1, false);
    EXPECT_GT(tickAt(low, 150 - 11), 150);
    EXPECT_EQ(tickAt(low, 150 - 22, 0, 40), 0);
    EXPECT_GT(tickAt(low, 150 + 11, 11, 19), 40); // minute 2, a minor tick
    // The needle is orange.
    const QColor needle = low.pixelColor(150, 10);
    EXPECT_GT(needle.red(), 200);
    EXPECT_LT(needle.blue(), 60);
    // At 180 nothing right of the needle.
    const QImage high = drawRuler(300, 180, false);
    EXPECT_EQ(tickAt(high, 150 + 11, 0, 40), 0);
    EXPECT_GT(tickAt(high, 150 - 11, 11, 19), 40);
    // Dragging lengthens the needle to the top edge.
    EXPECT_EQ(qGray(drawRuler(300, 50, false).pixel(150, 0)), 0);
    EXPECT_GT(drawRuler(300, 50, true).pixelColor(150, 0).red(), 100);
}

TEST(TimerTab, DraggingTheRulerScrubsAndTheChipsAndStartAct)
{
    HomeModel model;
    int ticks = 0;
    model.onScrubTick = [&] { ++ticks; };
    QList<int> started;
    HomeActions actions;
    actions.startTimer = [&](int minutes) { started << minutes; };
    TimerTab tab(model, actions);
    tab.resize(392, 155);
    tab.show();
    settle();
    EXPECT_EQ(tab.clockText(), "15:00");
    EXPECT_EQ(tab.hintText(), "Slide to set");
    ASSERT_EQ(tab.presetButtons().size(), 4);
    EXPECT_TRUE(tab.presetButtons()[2]->isChecked()); // 15 min

    // Dragging 22 points left adds two minutes; no chip is selected while the drag lasts.
    Ruler* ruler = tab.ruler();
    const QPoint centre(ruler->width() / 2, 20);
    QTest::mousePress(ruler, Qt::LeftButton, {}, centre);
    QTest::mouseMove(ruler, centre - QPoint(11, 0));
    QTest::mouseMove(ruler, centre - QPoint(22, 0));
    settle();
    EXPECT_EQ(model.timerMinutes().value(), 17);
    ASSERT_TRUE(model.dragValue().value());
    EXPECT_DOUBLE_EQ(*model.dragValue().value(), 17);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(tab.hintText(), "Release to set");
    // Dragging back to 15 selects no chip either.
    QTest::mouseMove(ruler, centre);
    settle();
    EXPECT_EQ(model.timerMinutes().value(), 15);
    for (auto* chip : tab.presetButtons())
        EXPECT_FALSE(chip->isChecked());
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, centre);
    settle();
    EXPECT_FALSE(model.dragValue().value());
    EXPECT_TRUE(tab.presetButtons()[2]->isChecked());

    // A chip sets the minutes; Start asks for that many.
    QTest::mouseClick(tab.presetButtons()[3], Qt::LeftButton);
    settle();
    EXPECT_EQ(model.timerMinutes().value(), 25);
    EXPECT_TRUE(tab.presetButtons()[3]->isChecked());
    EXPECT_FALSE(tab.presetButtons()[2]->isChecked());
    EXPECT_EQ(tab.clockText(), "25:00");
    EXPECT_EQ(tab.startButton()->accessibleName(), "Start a 25 minute timer");
    QTest::mouseClick(tab.startButton(), Qt::LeftButton);
    EXPECT_EQ(started, QList<int>{25});

    // An hour reads with hours.
    model.timerMinutes().set(60);
    EXPECT_EQ(tab.clockText(), "1:00:00");
}

// The end of a scrub, by a drag or by a swipe on the island (which only clears the drag value),
// settles on the standard spring: the ticks glide from where the scrub left them onto the whole
// minute and the needle shortens, instead of jumping there.
TEST(TimerTab, AScrubEndsOnTheSpring)
{
    double now = 0;
    AnimationEngine engine([&] { return now; });
    HomeModel model;
    TimerTab tab(model, {}, &engine);
    tab.resize(392, 155);
    tab.show();
    settle();
    Ruler* ruler = tab.ruler();

    for (const bool bySwipe : {false, true}) {
        SCOPED_TRACE(bySwipe ? "swipe" : "drag");
        model.timerMinutes().set(15);
        const QPoint centre(ruler->width() / 2, 20);
        if (bySwipe) {
            model.scrubTimer(QSizeF(-25.3, 0)); // 2.3 minutes to the left
        } else {
            QTest::mousePress(ruler, Qt::LeftButton, {}, centre);
            QTest::mouseMove(ruler, centre - QPoint(12, 0));
            QTest::mouseMove(ruler, centre - QPoint(25, 0));
        }
        ASSERT_TRUE(model.dragValue().value());
        const double left = *model.dragValue().value();
        EXPECT_EQ(model.timerMinutes().value(), 17);
        EXPECT_DOUBLE_EQ(ruler->value(), left);
        EXPECT_DOUBLE_EQ(ruler->needleStretch(), 1);

        if (bySwipe)
            model.dragValue().set(std::nullopt);
        else
            QTest::mouseRelease(ruler, Qt::LeftButton, {}, centre - QPoint(25, 0));
        ASSERT_FALSE(model.dragValue().value());
        EXPECT_DOUBLE_EQ(ruler->value(), left) << "no jump at the release";
        // On the way: between where the scrub left it and the minute, then there at rest.
        now += 0.05;
        engine.tick();
        EXPECT_LT(std::abs(ruler->value() - 17), std::abs(left - 17));
        EXPECT_NE(ruler->value(), 17);
        EXPECT_GT(ruler->needleStretch(), 0);
        EXPECT_LT(ruler->needleStretch(), 1);
        for (int frame = 0; frame < 200 && engine.movingCount() > 0; ++frame) {
            now += 1.0 / 60;
            engine.tick();
        }
        EXPECT_DOUBLE_EQ(ruler->value(), 17);
        EXPECT_DOUBLE_EQ(ruler->needleStretch(), 0);
    }

    // A preset chosen while nothing scrubs moves the ticks at once.
    QTest::mouseClick(tab.presetButtons()[3], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ruler->value(), 25);
}

TEST(TimerTab, KeyStepsStayWithinOneTo180WithoutTicking)
{
    HomeModel model;
    int ticks = 0;
    model.onScrubTick = [&] { ++ticks; };
    Ruler ruler(model, 40);
    ruler.resize(300, 40);
    model.timerMinutes().set(180);
    QTest::keyClick(&ruler, Qt::Key_Right);
    EXPECT_EQ(model.timerMinutes().value(), 180);
    QTest::keyClick(&ruler, Qt::Key_Left);
    EXPECT_EQ(model.timerMinutes().value(), 179);
    model.timerMinutes().set(1);
    QTest::keyClick(&ruler, Qt::Key_Down);
    EXPECT_EQ(model.timerMinutes().value(), 1);
    QTest::keyClick(&ruler, Qt::Key_Up);
    EXPECT_EQ(model.timerMinutes().value(), 2);
    EXPECT_EQ(ticks, 0);
    settle();
    EXPECT_EQ(ruler.accessibleDescription(), "2 minutes");
}

} // namespace vesk::test::timer_tab_test
