/*
 * Drives the swipe-to-clear gesture with hand-made events and hand-moved time, then checks a few
 * card helpers. One CardSwipe holds the state that rows share: the hovered row, the target row,
 * the offset and the committed row. Entering a ClearableRow puts its id into `hovered`, the next
 * scroll makes that id the target, and the target row takes its offset and opacity from the model.
 * Time has two halves here, the animation clock and the scheduler, so both have to move before a
 * delayed result is checked.
 */
#include "support/TestSupport.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/Trace.h"
#include "vesk/island/views/ClearableRow.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::clearable_row_test {

using namespace vesk;
using CardUI::ClearableRow;

namespace {

// The member order matters: the engine reads `now` through a captured `this`, and the swipe is
// built from the scheduler and the engine. Because of that capture, a Rig has to stay where it was
// built; a copy's engine would still read the old `now`.
struct Rig {
    double now = 0;
    AnimationEngine engine{[this] { return now; }};
    ManualScheduler scheduler;
    CardSwipe swipe{scheduler, &engine};

    // Moves the animation clock and the scheduler together.
    void advance(double seconds)
    {
        const double end = now + seconds;
        // Steps like frames instead of jumping: 0.34 s becomes 21 ticks of 0.016 s and a last one
        // of about 0.004 s. The tolerance stops a rounding remainder from adding one more,
        // near-zero tick.
        while (now < end - 1e-9) {
            now = std::min(end, now + 0.016);
            engine.tick();
        }
        // The scheduler moves last and in one go, so a delayed call that fires here finds `now`
        // already at the end of the interval.
        scheduler.advance(seconds);
    }
};

void enter(QWidget& w, QPointF pos = {10, 10})
{
    QEnterEvent e(pos, pos, w.mapToGlobal(pos));
    QCoreApplication::sendEvent(&w, &e);
}

void leave(QWidget& w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &e);
}

void click(QWidget& w, QPointF pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, pos, w.mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
    // `buttons` is empty on the release because it describes the state after the event, when the
    // left button is already up.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, pos, w.mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &release);
}

// Counts only from a mark taken before the gesture, so commits traced by earlier cases don't add
// to the result.
int swipedAwayLines(quint64 since)
{
    return int(test::traceLinesSince(since).count(QStringLiteral("card swiped away")));
}

} // namespace

TEST(CardSwipe, NothingMovesUntilARowIsHoveredThenItTakesTheWholeDistance)
{
    Rig rig;
    // A scroll with no hovered row is dropped, not saved up: the later -120 gives exactly -120,
    // not -160.
    rig.swipe.scroll(-40, false);
    EXPECT_FALSE(rig.swipe.target.value());
    EXPECT_DOUBLE_EQ(rig.swipe.offset.value(), 0);
    rig.swipe.hovered = "row-a";
    rig.swipe.scroll(-120, false);
    EXPECT_EQ(rig.swipe.target.value(), QString("row-a"));
    EXPECT_DOUBLE_EQ(rig.swipe.offset.value(), -120);
    EXPECT_DOUBLE_EQ(rig.swipe.shownOffset.value(), -120); // tracks the fingers without animation
}

TEST(CardSwipe, RightwardSwipesOnlyStretchAndSpringBack)
{
    Rig rig;
    rig.swipe.hovered = "row-a";
    rig.swipe.scroll(200, false);
    // Rightward movement has nothing to clear, so 200 points of travel move the row by only 30.
    EXPECT_DOUBLE_EQ(rig.swipe.offset.value(), 30);
    rig.swipe.scroll(200, true);
    EXPECT_DOUBLE_EQ(rig.swipe.offset.value(), 0);
    EXPECT_DOUBLE_EQ(rig.swipe.shownOffset.value(), 30); // springs back from where it was
    // The target has to stay set while the row springs back, since a row shows the offset only
    // while it is the target. The two advances add up to 0.36 s and so fall on either side of the
    // reset.
    rig.advance(0.34);
    EXPECT_TRUE(rig.swipe.target.value());
    rig.advance(0.02);
    EXPECT_FALSE(rig.swipe.target.value()); // reset 0.35 s later
    EXPECT_FALSE(rig.swipe.committed.value());
}

TEST(CardSwipe, CommitsOnlyBeyondNinetyPoints)
{
    struct Case {
        double dx;
        bool commits;
    };
    // The limit is strict: -90 springs back and -91 commits. Each case gets a new Rig so that no
    // target or pending reset carries over from the one before.
    for (const Case c : {Case{-90, false}, Case{-91, true}, Case{-300, true}, Case{-10, false}}) {
        Rig rig;
        rig.swipe.hovered = "row-a";
        const quint64 before = test::traceMark();
        rig.swipe.scroll(c.dx, false);
        // `dx` is the gesture's total so far, not a step. Two calls of -90 don't commit, as a sum
        // of -180 would, while in the row test below -60 followed by -150 does.
        rig.swipe.scroll(c.dx, true);
        EXPECT_EQ(rig.swipe.committed.value().has_value(), c.commits) << c.dx;
        // A commit sends the offset to -560 whatever the distance swiped, so -91 and -300 end at
        // the same place.
        EXPECT_DOUBLE_EQ(rig.swipe.offset.value(), c.commits ? -560 : 0) << c.dx;
        EXPECT_EQ(swipedAwayLines(before), c.commits ? 1 : 0) << c.dx;
        if (c.commits) {
            // Within 0.3 s of the commit both the committed row and the target are empty again,
            // which leaves the model ready for the next gesture.
            rig.advance(0.3);
            EXPECT_FALSE(rig.swipe.committed.value());
            EXPECT_FALSE(rig.swipe.target.value());
        }
    }
}

TEST(ClearableRow, ACommittedSwipeClearsTheRowOnceAndAtOnce)
{
    test::ScopedDefaults defaults;
    Rig rig;
    int clears = 0;
    auto* content = new QWidget;
    ClearableRow row("row-a", Qt::white, 12, [&] { ++clears; }, content, rig.swipe, &rig.engine);
    row.resize(300, 60);
    row.show();
    // A second row on the same model shows that the offset goes by row id: it stays at 0 while
    // row-a moves.
    ClearableRow other("row-b", Qt::white, 12, [] {}, new QWidget, rig.swipe, &rig.engine);

    enter(row);
    EXPECT_EQ(rig.swipe.hovered, QString("row-a"));
    rig.swipe.scroll(-60, false);
    EXPECT_DOUBLE_EQ(row.rowOffset(), -60);
    EXPECT_EQ(content->x(), -60);
    // Opacity falls by 1/300 per point: 1 - 60/300 = 0.8.
    EXPECT_DOUBLE_EQ(row.rowOpacity(), 0.8);
    EXPECT_DOUBLE_EQ(other.rowOffset(), 0);
    rig.swipe.scroll(-150, true);
    // The count is checked before any time passes, so the callback runs inside the scroll call
    // itself. The second check, after the slide-out, shows that its end doesn't clear again.
    EXPECT_EQ(clears, 1); // as the slide-out starts
    rig.advance(0.2);
    EXPECT_LT(row.rowOffset(), -150);
    // The row is still on its way from -150 to -560 and already past -180, where opacity reaches
    // its floor of 0.4.
    EXPECT_DOUBLE_EQ(row.rowOpacity(), 0.4);
    rig.advance(0.2);
    EXPECT_EQ(clears, 1);
    EXPECT_DOUBLE_EQ(row.rowOffset(), 0); // the model is idle again
}

TEST(ClearableRow, OpacityFollowsTheOffset)
{
    EXPECT_DOUBLE_EQ(ClearableRow::opacityFor(0), 1);
    EXPECT_DOUBLE_EQ(ClearableRow::opacityFor(-90), 0.7);
    EXPECT_DOUBLE_EQ(ClearableRow::opacityFor(-180), 0.4);
    EXPECT_DOUBLE_EQ(ClearableRow::opacityFor(-500), 0.4);
    EXPECT_DOUBLE_EQ(ClearableRow::opacityFor(30), 1);
    // 56 is 0.28 of 200. At that rate 1000 would give 280, so 110 shows that the radius stops
    // growing with the size.
    EXPECT_DOUBLE_EQ(ClearableRow::glowRadius(200), 56);
    EXPECT_DOUBLE_EQ(ClearableRow::glowRadius(1000), 110);
    // The button is 20 points square, 6 from the top and 6 from the right edge: 300 - 6 - 20 =
    // 274.
    EXPECT_EQ(ClearableRow::clearButtonRect(QRectF(0, 0, 300, 60)), QRectF(274, 6, 20, 20));
}

TEST(ClearableRow, LeavingARowKeepsAnotherRowsClaim)
{
    test::ScopedDefaults defaults;
    Rig rig;
    ClearableRow a("a", Qt::white, 8, [] {}, new QWidget, rig.swipe, &rig.engine);
    ClearableRow b("b", Qt::white, 8, [] {}, new QWidget, rig.swipe, &rig.engine);
    enter(a);
    enter(b);
    // The next row can be entered before the old one is left. A leave may therefore clear
    // `hovered` only if it still names the row being left; otherwise b would lose its claim and
    // its swipes would be dropped.
    leave(a);
    EXPECT_EQ(rig.swipe.hovered, QString("b"));
    leave(b);
    EXPECT_FALSE(rig.swipe.hovered);
}

TEST(ClearableRow, HoverShowsTheClearButtonAndTheGlow)
{
    test::ScopedDefaults defaults;
    Rig rig;
    int clears = 0;
    ClearableRow row("row-a", QColor(255, 0, 0), 12, [&] { ++clears; }, new QWidget, rig.swipe, &rig.engine);
    row.resize(300, 60);
    row.show();
    EXPECT_DOUBLE_EQ(row.clearButtonPresence(), 0);
    enter(row, {40, 20});
    EXPECT_TRUE(row.isHovering());
    EXPECT_TRUE(row.drawsGlow());
    EXPECT_EQ(row.glowPointer(), QPointF(40, 20));
    // The glow is on as soon as the pointer enters, but the button fades in, so its presence is
    // checked only once the animation has had a second to settle.
    rig.advance(1.0);
    EXPECT_NEAR(row.clearButtonPresence(), 1, 1e-3);
    EXPECT_NEAR(row.glowOpacity(), 1, 1e-9);

    // The clear button clears, once per click.
    QWidget* button = row.clearButton();
    EXPECT_EQ(QRectF(button->geometry()), ClearableRow::clearButtonRect(QRectF(row.rect())));
    click(*button, QPointF(10, 10));
    EXPECT_EQ(clears, 1);
    // The hit area is a circle of radius 10 about (10, 10). This point is inside the square but
    // about 13.4 from the centre.
    click(*button, QPointF(0.5, 0.5)); // outside the round hit area
    EXPECT_EQ(clears, 1);

    leave(row);
    // The pointer position goes at once, while the button still needs time to fade out.
    EXPECT_FALSE(row.glowPointer());
    rig.advance(1.0);
    EXPECT_NEAR(row.clearButtonPresence(), 0, 1e-3);
    QTest::mouseClick(&row, Qt::LeftButton, {}, button->geometry().center()); // gone: takes no clicks
    EXPECT_EQ(clears, 1);
}

TEST(ClearableRow, ReduceTransparencyDropsTheGlowButKeepsTheButton)
{
    test::ScopedDefaults defaults;
    defaults->write(Pref::displayReduceTransparency, true);
    Rig rig;
    ClearableRow row("row-a", Qt::white, 12, [] {}, new QWidget, rig.swipe, &rig.engine);
    row.resize(300, 60);
    row.show();
    enter(row);
    EXPECT_FALSE(row.drawsGlow());
    rig.advance(1.0);
    EXPECT_NEAR(row.clearButtonPresence(), 1, 1e-3);
}

TEST(CardUI, MissedDotAndRelativeTime)
{
    CardUI::MissedDot dot(QSizeF(180, 32));
    EXPECT_EQ(dot.sizeHint(), QSize(268, 32));
    // The dot sits 11 points from the right edge, 268 - 249 - 8, and is centred in the height, (32
    // - 8) / 2 = 12.
    EXPECT_EQ(CardUI::MissedDot::dotRect(QSizeF(268, 32), 268), QRectF(249, 12, 8, 8));
    EXPECT_EQ(dot.accessibleName(), "Missed activity");
    EXPECT_EQ(CardUI::missedTint(), QColor(143, 180, 255));
    EXPECT_EQ(CardUI::alertTint(), QColor(255, 69, 58));

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    EXPECT_EQ(relativeTimeText(now.addSecs(-59), now), "Just now");
    // A time in the future reads as "Just now" instead of giving a negative age. Minutes start at
    // exactly 60 s.
    EXPECT_EQ(relativeTimeText(now.addSecs(30), now), "Just now");
    EXPECT_EQ(relativeTimeText(now.addSecs(-60), now), "1 min. ago");
    EXPECT_EQ(relativeTimeText(now.addSecs(-3 * 3600), now), "3 hr. ago");
    EXPECT_EQ(relativeTimeText(now.addDays(-2), now), "2 days ago");
}

TEST(CardUI, TextActionIsALargeGlassButton)
{
    int hits = 0;
    GlassButton* b = CardUI::textAction("Call back", QColor(48, 209, 88), [&] { ++hits; });
    EXPECT_EQ(b->controlSize(), GlassButton::ControlSize::large);
    EXPECT_EQ(b->tint(), QColor(48, 209, 88));
    b->click();
    EXPECT_EQ(hits, 1);
    // The button was given no parent, so the test has to delete it.
    delete b;
}

} // namespace vesk::test::clearable_row_test
