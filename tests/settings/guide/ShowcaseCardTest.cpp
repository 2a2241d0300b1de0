// The card's time base, its still frames, its chrome and what it draws.
#include "ShowcaseTestSupport.h"

#include "support/TestSupport.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/platform/sim/SimDisplayOptions.h"
#include "vesk/settings/guide/ShowcaseCard.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test::showcase_card_test {

// 2001-01-01 00:00:00 UTC plus `seconds`.
QDateTime sinceReference(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((Showcase::referenceDateOffset + seconds) * 1000), Qt::UTC);
}

TEST(ShowcaseCardTime, ClockPhaseFrozenAndReduceMotion)
{
    ManualClock clock(sinceReference(10));
    ShowcaseCard a(showcaseItem("Swipe down to open"), clock.clock());
    ShowcaseCard b(showcaseItem("Swipe up to close"), clock.clock());
    a.setReduceMotion([] { return false; });
    b.setReduceMotion([] { return false; });
    EXPECT_NEAR(a.time(), 3.2, 1e-9) << "10 s modulo 3.4";
    EXPECT_EQ(a.time(), b.time()) << "equal loops run in step";
    clock.advance(0.5);
    EXPECT_NEAR(a.time(), 0.3, 1e-6);

    clock.set(sinceReference(-7.0)); // a clock set before the reference date
    EXPECT_GE(a.time(), 0);
    EXPECT_LT(a.time(), 3.4);

    a.setFrozen(-1.0);
    EXPECT_NEAR(a.time(), 2.4, 1e-9) << "a frozen time out of range is wrapped";
    a.setFrozen(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(a.time(), 0);
    a.setFrozen(std::nullopt);

    bool reduce = true;
    a.setReduceMotion([&] { return reduce; });
    for (double step : {0.0, 0.7, 1.3}) {
        clock.advance(step);
        EXPECT_NEAR(a.time(), 1.428, 1e-9) << "the still frame never changes";
    }
    reduce = false;
    EXPECT_NE(a.time(), 1.428) << "turning it off plays again";
}

TEST(ShowcaseCardChrome, HoverRaisesBorderAndShadow)
{
    ShowcaseCard card(showcaseItem("Click to open"), ManualClock().clock());
    EXPECT_NEAR(card.borderOpacity(), 0.08, 1e-9);
    EXPECT_NEAR(card.shadowRadius(), 10, 1e-9);
    EXPECT_NEAR(card.shadowOffset(), 4, 1e-9);
    card.setHovering(true);
    EXPECT_NEAR(card.borderOpacity(), 0.16, 1e-9);
    EXPECT_NEAR(card.shadowRadius(), 18, 1e-9);
    EXPECT_NEAR(card.shadowOffset(), 8, 1e-9);
    card.setHovering(false);
    EXPECT_NEAR(card.borderOpacity(), 0.08, 1e-9);

    // On the shared spring the chrome moves over several frames.
    double now = 0;
    AnimationEngine engine([&] { return now; });
    ShowcaseCard sprung(showcaseItem("Click to open"), ManualClock().clock(), &engine);
    sprung.setHovering(true);
    now = 0.05;
    engine.tick();
    EXPECT_GT(sprung.hoverProgress(), 0.05);
    EXPECT_LT(sprung.hoverProgress(), 0.95);
    now = 2;
    engine.tick();
    EXPECT_NEAR(sprung.borderOpacity(), 0.16, 1e-3);
}

// Luminance of a pixel, 0 to 1.
double lightness(const QImage& image, double x, double y)
{
    return QColor(image.pixel(int(x), int(y))).lightnessF();
}

TEST(ShowcaseCardRender, A440CardShowsStageBackdropAndText)
{
    ShowcaseCard card(showcaseItem("Swipe up to close"), ManualClock(sinceReference(0.1)).clock());
    card.setReduceMotion([] { return false; });
    card.setAppIcon([](const QString&) { return QImage(); });
    const int m = ShowcaseCard::margin;
    card.resize(440 + 2 * m, card.heightForWidth(440 + 2 * m));
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    card.render(&image);

    const QRectF r = card.cardRect();
    const double canvasH = ShowcaseCard::canvasHeight(440);
    // The backdrop's dark fill near the bottom corners, away from the glow.
    const QColor corner(image.pixel(int(r.left() + 24), int(r.bottom() - 6)));
    EXPECT_NEAR(corner.redF(), 0.07, 0.03);
    EXPECT_NEAR(corner.blueF(), 0.08, 0.03);
    // The stage: the open island is black at the top centre, its music detail drawn on it.
    EXPECT_LT(lightness(image, r.center().x(), r.top() + 60), 0.05);
    double brightest = 0;
    for (double x = r.left() + 60; x < r.right() - 60; x += 1)
        for (double y = r.top() + 30; y < r.top() + 170; y += 2)
            brightest = std::max(brightest, lightness(image, x, y));
    EXPECT_GT(brightest, 0.8) << "the detail's title and controls";
    // The light blue tint glows over the dark fill beside the island.
    const QColor glow(image.pixel(int(r.left() + 10), int(r.top() + 50)));
    EXPECT_GT(glow.blueF(), glow.redF());
    // The title in the text block below the canvas.
    double titleLight = 0;
    for (double x = r.left() + 18; x < r.left() + 160; x += 1)
        for (double y = r.top() + canvasH + 3; y < r.top() + canvasH + 20; y += 1)
            titleLight = std::max(titleLight, lightness(image, x, y));
    EXPECT_GT(titleLight, 0.8);
    // Outside the rounded card only the shadow is drawn.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
}

TEST(ShowcaseCardRender, EveryItemDrawsWithoutFault)
{
    for (const auto* list : {&Showcase::gestureShelves(true), &Showcase::gestureShelves(false), &Showcase::abilityShelves()})
        for (const auto& shelf : *list)
            for (const auto& item : shelf.items) {
                ShowcaseCard card(item, ManualClock().clock());
                card.setFrozen(0.42 * item.scene.duration);
                card.resize(300, card.heightForWidth(300));
                QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                card.render(&image);
                const QRectF r = card.cardRect();
                EXPECT_EQ(qAlpha(image.pixel(r.center().toPoint())), 255) << item.title.toStdString();
            }
}

} // namespace vesk::test::showcase_card_test

namespace vesk::test::showcase_card_test {

struct PaintRegions final : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// The desktop's animations switch, flipped while a card plays, holds it on its still frame and lets
// it play again, without the card being made anew.
TEST(ShowcaseCardFrames, TheDesktopsAnimationSwitchStopsAndResumesAPlayingCard)
{
    ScopedDefaults defaults;
    auto* options = dynamic_cast<SimDisplayOptions*>(VeskMotion::display().followed());
    ASSERT_TRUE(options);
    ManualClock clock(sinceReference(1));
    ShowcaseCard card(showcaseItem("Click to open"), clock.clock());
    card.resize(card.sizeHint());
    card.show();
    ASSERT_TRUE(card.isTicking());
    const double playing = card.time();

    defaults->write(Pref::displayReduceMotion, true);
    options->announce();
    EXPECT_FALSE(card.isTicking());
    EXPECT_NEAR(card.time(), 0.42 * card.item().scene.duration, 1e-9) << "the still frame";

    defaults->write(Pref::displayReduceMotion, false);
    options->announce();
    EXPECT_TRUE(card.isTicking());
    EXPECT_EQ(card.time(), playing);
}

// A frame repaints only the part of the stage that moved, and nothing while the scene holds; the
// cards of one ticker advance together and it stops when none plays.
TEST(ShowcaseCardFrames, ATickRepaintsWhatMovedFromOneSharedTicker)
{
    ManualClock clock(sinceReference(0));
    ShowcaseTicker ticker;
    ShowcaseCard card(showcaseItem("Click to open"), clock.clock());
    ShowcaseCard other(showcaseItem("Swipe up to close"), clock.clock());
    for (ShowcaseCard* c : {&card, &other}) {
        c->setReduceMotion([] { return false; });
        c->setTicker(&ticker);
        c->resize(c->sizeHint());
        c->show();
    }
    ASSERT_TRUE(card.isTicking());
    EXPECT_TRUE(ticker.isRunning());
    QCoreApplication::processEvents();

    PaintRegions paints;
    card.installEventFilter(&paints);
    const QRect canvas = card.canvasRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    card.tick();
    QCoreApplication::processEvents();
    int ticks = 0, quiet = 0, partial = 0;
    const double loop = card.item().scene.duration;
    for (double t = 1.0 / 60; t < loop; t += 1.0 / 60) {
        clock.set(sinceReference(t));
        ++ticks;
        paints.regions.clear();
        card.tick();
        QCoreApplication::processEvents();
        // The same instant again: nothing differs, nothing repaints.
        const std::size_t painted = paints.regions.size();
        card.tick();
        QCoreApplication::processEvents();
        quiet += paints.regions.size() == painted;
        for (const QRegion& r : paints.regions) {
            EXPECT_TRUE(canvas.contains(r.boundingRect())) << "only the stage repaints, at t " << t;
            partial += r.boundingRect().height() < canvas.height() - 20;
        }
    }
    EXPECT_EQ(quiet, ticks) << "a scene that holds still costs no paint";
    EXPECT_GT(partial, 0) << "a small movement repaints a small part";

    card.hide();
    EXPECT_FALSE(card.isTicking());
    EXPECT_TRUE(ticker.isRunning()) << "the other card still plays";
    other.hide();
    EXPECT_FALSE(ticker.isRunning()) << "no card plays: no timer runs";
}

} // namespace vesk::test::showcase_card_test
