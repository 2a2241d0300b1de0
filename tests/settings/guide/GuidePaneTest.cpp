// The guide panes: header, columns, lazily made cards, the tour button, and one live pane on a
// real X server.
#include "ShowcaseTestSupport.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/settings/SettingsHero.h"
#include "vesk/settings/guide/GuidePane.h"
#include "vesk/settings/guide/ShowcaseCard.h"

#include "platform/XvfbChildRun.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::guide_pane_test {

namespace {

// Counts the events of one type a watched object receives.
class EventCounter : public QObject {
public:
    // The counting is left to the callback, so a test can keep the count in a local variable. That
    // variable must outlive the filter.
    EventCounter(QEvent::Type type, std::function<void()> seen) : m_type(type), m_seen(std::move(seen)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_seen();
        // Returning false passes the event on, so a watched card still receives its paint event
        // and draws as usual.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

} // namespace

// Both Xvfb calls below take this one name, since the child has to look for the same switch its
// parent used.
constexpr auto childSwitch = "VESK_GUIDE_PANE_CHILD";

TEST(GuidePaneLayout, ColumnsFitTheContentWidth)
{
    struct Case {
        double width;
        int columns;
        double columnWidth;
    };
    // The widths sit on both sides of each break. A column needs 280 and gaps are 20, so two fit
    // from 2 * 280 + 20 = 580 and three from 3 * 280 + 2 * 20 = 880. Spare space widens columns up
    // to 420: at 879, (879 - 20) / 2 = 429.5 is cut to 420, while at 1000, (1000 - 40) / 3 gives
    // 320. Zero width still yields one column of width 1.
    for (const Case& c : {Case{200, 1, 200}, Case{579, 1, 420}, Case{580, 2, 280}, Case{879, 2, 420},
                          Case{880, 3, 280}, Case{1000, 3, 320}, Case{0, 1, 1}}) {
        EXPECT_EQ(GuidePane::columnCount(c.width), c.columns) << c.width;
        EXPECT_NEAR(GuidePane::columnWidth(c.width), c.columnWidth, 1e-9) << c.width;
    }
    // Converting NaN to an int has no defined result in C++, so the count has to fall back to one
    // column.
    EXPECT_EQ(GuidePane::columnCount(std::numeric_limits<double>::quiet_NaN()), 1);
}

// The first row's cards: their x positions in the content.
std::vector<int> firstRowX(const GuidePane& pane)
{
    std::vector<int> xs;
    // The first card's y stands for the whole row, so at least one card must be made before this
    // is called. The loop skips null entries.
    const int y = pane.cards().front()->y();
    for (const auto& card : pane.cards())
        if (card && card->y() == y)
            xs.push_back(card->x());
    return xs;
}

TEST(GuidePaneLayout, GridFollowsThePaneWidth)
{
    GuidePane pane(GuidePane::Kind::gestures, [] {}, false, ManualClock().clock());
    // A visible scroll bar would take some of the width and could push a case across a column
    // break.
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The extra 72 is the width the grid does not get. That leaves 560, 600 and 900, which fall
    // below 580, above 580 and above 880.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{560 + 72, 1}, {600 + 72, 2}, {900 + 72, 3}}) {
        pane.resize(width, 700);
        pane.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(pane.columns(), columns) << width;
        EXPECT_EQ(int(firstRowX(pane).size()), columns) << width;
    }
    pane.hide();
}

TEST(GuidePaneHeader, TourButtonOnlyOnGestures)
{
    int tours = 0;
    GuidePane gestures(GuidePane::Kind::gestures, [&] { ++tours; }, false, ManualClock().clock());
    GuidePane abilities(GuidePane::Kind::abilities, [&] { ++tours; }, false, ManualClock().clock());
    EXPECT_EQ(abilities.tourButton(), nullptr);
    EXPECT_TRUE(abilities.findChildren<QPushButton*>().isEmpty());
    ASSERT_NE(gestures.tourButton(), nullptr);
    EXPECT_EQ(gestures.findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(gestures.tourButton()->text(), "Take the Tour");
    gestures.resize(700, 600);
    gestures.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gestures));
    QTest::mouseClick(gestures.tourButton(), Qt::LeftButton);
    QTest::mouseClick(gestures.tourButton(), Qt::LeftButton);
    EXPECT_EQ(tours, 2) << "each click starts the tour";
    EXPECT_EQ(gestures.windowTitle(), "Gestures");
    EXPECT_EQ(abilities.windowTitle(), "Abilities");
    EXPECT_EQ(GuidePane::tint(GuidePane::Kind::abilities), QColor(209, 88, 255));
}

TEST(GuidePaneHeader, IsThePanesSharedHeroWithTheTourAtItsEnd)
{
    for (const auto kind : {GuidePane::Kind::gestures, GuidePane::Kind::abilities}) {
        GuidePane pane(kind, [] {}, false, ManualClock().clock());
        auto* hero = pane.findChild<SettingsHero*>();
        ASSERT_TRUE(hero);
        // The hero's parts are looked up by object name, so renaming one makes findChild return
        // null and breaks these lines.
        EXPECT_EQ(hero->findChild<QWidget*>("heroTile")->size(), QSize(44, 44));
        auto* title = hero->findChild<QLabel*>("heroTitle");
        auto* subtitle = hero->findChild<QLabel*>("heroSubtitle");
        EXPECT_EQ(title->text(), GuidePane::title(kind));
        // QFont reports a pixel size of -1 when its size was set in points, so this pins the unit
        // as well as the number.
        EXPECT_EQ(title->font().pixelSize(), 15);
        EXPECT_EQ(title->font().weight(), QFont::DemiBold);
        EXPECT_EQ(subtitle->text(), GuidePane::subtitle(kind));
        EXPECT_EQ(subtitle->font().pixelSize(), 12);
        // The abilities pane has no tour button, so asking for its parent would go through a null
        // pointer.
        if (kind == GuidePane::Kind::gestures)
            EXPECT_EQ(pane.tourButton()->parentWidget(), hero);
    }
}

TEST(GuidePaneCards, HoverChromeMovesOnTheSharedSpring)
{
    GuidePane pane(GuidePane::Kind::gestures, [] {}, false, ManualClock().clock());
    pane.setReduceMotion([] { return false; });
    pane.resize(700, 500);
    pane.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(pane.cards().empty());
    ASSERT_TRUE(pane.engine()) << "a pane built without an engine runs its own";
    ShowcaseCard* card = pane.cards().front();
    card->setHovering(true);
    // Read before any further frame can run. A card without an engine would already have its full
    // hover look here.
    EXPECT_LT(card->hoverProgress(), 0.05) << "border and shadow follow the spring, they do not jump";
    EXPECT_TRUE(pane.engine()->isTicking());
    pane.hide();
}

TEST(GuidePaneCards, MadeNearTheViewportAndPlayingOnlyOnScreen)
{
    GuidePane pane(GuidePane::Kind::abilities, [] {}, false, ManualClock().clock());
    pane.setReduceMotion([] { return false; });
    pane.resize(700, 420);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QCoreApplication::processEvents();
    const auto made = pane.cards().size();
    EXPECT_GT(made, 0u);
    EXPECT_LT(int(made), pane.itemCount()) << "rows far below are not made yet";
    // The card stays made after it leaves the view, so the same object can be watched stopping and
    // resuming.
    ShowcaseCard* first = pane.cards().front();
    EXPECT_TRUE(first->isOnScreen());
    EXPECT_TRUE(first->isTicking());

    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(pane.cards().size(), made) << "rows near the end are made as they come near";
    EXPECT_EQ(pane.cards().back()->item().title, "Two screens");
    EXPECT_FALSE(first->isOnScreen());
    EXPECT_FALSE(first->isTicking()) << "scrolled away, it stops";
    EXPECT_TRUE(pane.cards().back()->isTicking());

    pane.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->isTicking());

    // The change has to reach the cards already on screen at once, as no events are processed
    // before the check.
    pane.setReduceMotion([] { return true; });
    for (const auto& card : pane.cards())
        EXPECT_FALSE(card->isTicking()) << "a still frame needs no timer";
    // Playing is allowed again first. Otherwise the cards would already be still and the check
    // after hide() would prove nothing.
    pane.setReduceMotion([] { return false; });

    pane.hide();
    for (const auto& card : pane.cards())
        EXPECT_FALSE(card->isTicking()) << "with the pane closed no timer runs";
}

// This process is bound to the offscreen platform, so the test starts its own Xvfb and runs the
// checks in a child copy of itself on that display.
TEST(GuidePaneOnDisplay, GesturesPanePlaysOnXvfb)
{
    if (!inXvfbChild(childSwitch)) {
        // The name must stay equal to the suite and test names above, or the child would be asked
        // for a different test.
        runInXvfbChild(childSwitch, QStringLiteral("GuidePaneOnDisplay.GesturesPanePlaysOnXvfb"), QStringLiteral("1280x800x24"));
        return;
    }

    ManualClock clock(QDateTime::fromMSecsSinceEpoch(qint64((Showcase::referenceDateOffset + 100) * 1000), Qt::UTC));
    GuidePane pane(GuidePane::Kind::gestures, [] {}, false, clock.clock());
    pane.setReduceMotion([] { return false; });
    pane.resize(760, 520);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, test::patienceMs));
    ShowcaseCard* first = pane.cards().front();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isTicking());
    // It plays: frames come from the display timer while the clock moves.
    int paints = 0;
    EventCounter painted(QEvent::Paint, [&] { ++paints; });
    first->installEventFilter(&painted);
    const double before = first->time();
    clock.advance(0.25);
    // Moving the manual clock paints nothing by itself. The wait runs the event loop, so the
    // card's timer can fire and ask for a frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, test::patienceMs)) << "no frame painted";
    EXPECT_NE(first->time(), before);
    EXPECT_TRUE(first->isTicking());

    // Scrolling decides at once which cards tick.
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
    // No events are processed after the scroll, so the card has to stop within the value change
    // itself.
    EXPECT_FALSE(first->isTicking());
    ShowcaseCard* last = pane.cards().back();
    EXPECT_TRUE(last->isTicking());

    // Back on screen, it continues at the clock's phase.
    clock.advance(1.7);
    pane.verticalScrollBar()->setValue(0);
    EXPECT_TRUE(first->isTicking());
    // The phase comes from the clock, not from time spent playing, so the 1.7 s off screen count
    // too. In a 3.6 s loop, 101.95 s would land at 101.95 - 28 * 3.6 = 1.15. The tolerance allows
    // for QDateTime's whole milliseconds.
    EXPECT_NEAR(first->time(), Showcase::wrapTime(100 + 0.25 + 1.7, first->item().scene.duration), 1e-3);

    pane.close();
    for (const auto& card : pane.cards())
        EXPECT_FALSE(card->isTicking());
}

} // namespace vesk::test::guide_pane_test
