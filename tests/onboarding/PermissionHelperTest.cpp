// The helper card beside the settings window: where it goes, how it follows, what it offers.
#include "support/TestSupport.h"

#include "vesk/core/Scheduler.h"
#include "vesk/onboarding/PermissionHelper.h"
#include "vesk/onboarding/views/HelperCard.h"
#include "vesk/platform/sim/SimPanelWindow.h"
#include "vesk/platform/sim/SimPrivacySettings.h"
#include "vesk/platform/sim/SimScreens.h"
#include "vesk/platform/sim/SimWindowList.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace vesk::test::permission_helper_test {
namespace {

const QSizeF size = PermissionHelper::panelSize;

// Placement is checked as a pure function of the window, the visible area and the panel size. It
// needs no rig, and an empty result means the panel keeps its place.
TEST(PermissionHelper, PlacementUnderTheWindowOrAtTheBottomCentre)
{
    const QRectF visible(0, 0, 1440, 875); // y up: the visible area starts at the bottom of the screen
    struct Case {
        const char* name;
        std::optional<QRectF> window;
        std::optional<QRectF> visible;
        std::optional<QPointF> origin;
    };
    // The panel is 440 by 92. In the first case the window's centre is 300 + 400 = 700, less 220
    // gives x 480, and 200 + 18 - 92 gives y 126. In the second, 30 + 18 - 92 = -44 falls below
    // the floor of 0 + 8, so y is 8; with the dock the floor becomes 70 + 8 = 78. The fifth case
    // gives -0.5 and 126.5, which round to -1 and 127.
    const Case cases[] = {
        {"centred, top edge 18 into the window", QRectF(300, 200, 800, 500), visible, QPointF(480, 126)},
        {"near the bottom: 8 above the visible bottom", QRectF(300, 30, 800, 500), visible, QPointF(480, 8)},
        {"visible area raised by a dock", QRectF(300, 30, 800, 500), QRectF(0, 70, 1440, 805), QPointF(480, 78)},
        {"off the left edge: followed, not kept on screen", QRectF(-700, 200, 800, 500), visible, QPointF(-520, 126)},
        {"halves round away from zero", QRectF(-0.5, 200.5, 440, 500), visible, QPointF(-1, 127)},
        {"no main screen: floor 8", QRectF(300, 30, 800, 500), std::nullopt, QPointF(480, 8)},
        {"no window: 60 above the bottom, unrounded", std::nullopt, QRectF(0.25, 24.5, 1440, 851), QPointF(500.25, 84.5)},
        {"neither: stays", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PermissionHelper::placement(c.window, c.visible, size), c.origin) << c.name;
}

// The setup holds pointers to the simulations and callbacks that capture this, so the rig must not
// move. The helper is declared last so that it is destroyed before what it points to.
struct HelperRig {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    SimWindowList windows{1000};
    SimPrivacySettings settings;
    SimScreens screens;
    int panelsMade = 0;
    int closes = 0;
    // Null until the first show calls makePanel. It only observes: the panel itself is handed over
    // to the helper.
    SimPanelWindow* panel = nullptr;
    std::unique_ptr<PermissionHelper> helper;

    HelperRig()
    {
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1440, 900), 25)});
        PermissionHelper::Setup setup;
        setup.makePanel = [this]() -> std::unique_ptr<PanelWindow> {
            ++panelsMade;
            auto made = std::make_unique<SimPanelWindow>();
            // Taken before the return, which moves the panel out of this function.
            panel = made.get();
            return made;
        };
        setup.windows = &windows;
        setup.settings = &settings;
        setup.screens = &screens;
        setup.scheduler = scheduler;
        setup.close = [this] { ++closes; };
        setup.executablePath = QStringLiteral("/opt/vesk/bin/vesk");
        helper = std::make_unique<PermissionHelper>(std::move(setup));
    }
    // With y pointing up, the corner Qt calls top left is the lower left one on screen, which is
    // also what placement returns.
    QPointF origin() const { return panel->frame().topLeft(); }
};

// The settings application starts, shows its window, is minimised and comes back; windows of other
// processes and above the normal layer never count.
TEST(PermissionHelper, FollowsTheSettingsWindowFourTimesASecond)
{
    HelperRig rig;
    rig.helper->show(PermissionKind::accessibility);
    ASSERT_NE(rig.panel, nullptr);
    EXPECT_TRUE(rig.panel->isShown());
    EXPECT_TRUE(rig.panel->staysOnTop());
    EXPECT_FALSE(rig.panel->acceptsKeyboard());
    // Half of the 1440 wide screen less half of the 440 wide panel, 60 above the bottom.
    const QPointF fallback(720 - 220, 60);
    EXPECT_EQ(rig.origin(), fallback) << "not running: bottom centre";

    rig.settings.running = true;
    const qint64 pid = rig.settings.runningPid;
    // Each entry gives an id, a process, a layer and a frame. The first belongs to another process
    // and the second lies on layer 3. The third is the match; the fourth would match too but comes
    // later, so list order decides.
    rig.windows.setWindows({{1, 77, 0, QRectF(0, 0, 300, 300)},
                            {2, pid, 3, QRectF(0, 0, 200, 200)},
                            {3, pid, 0, QRectF(300, 200, 800, 500)},
                            {4, pid, 0, QRectF(900, 400, 300, 300)}});
    // Stops short of the quarter second, so the panel must not have moved. The next 0.05 completes
    // the period and the window is found.
    rig.scheduler->advance(0.2);
    EXPECT_EQ(rig.origin(), fallback);
    rig.scheduler->advance(0.05);
    EXPECT_EQ(rig.origin(), QPointF(480, 126)) << "under the first normal window of that process";

    // The process still runs but has no window left, which leads to the same fallback as not
    // running at all.
    rig.windows.setWindows({{1, 77, 0, QRectF(0, 0, 300, 300)}}); // minimised
    rig.scheduler->advance(0.25);
    EXPECT_EQ(rig.origin(), fallback);

    rig.helper->hide();
    EXPECT_FALSE(rig.panel->isShown());
    EXPECT_FALSE(rig.helper->following());
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u) << "nothing runs while hidden";
}

TEST(PermissionHelper, ASecondShowReusesThePanelAndTheTimer)
{
    HelperRig rig;
    const quint64 start = traceMark();
    rig.helper->show(PermissionKind::accessibility);
    rig.helper->show(PermissionKind::screenRecording);
    EXPECT_EQ(rig.panelsMade, 1);
    EXPECT_EQ(rig.helper->card()->title(), "Turn on vesk for Screen Recording");
    // The second show brings a new card, so the panel's content has to be replaced along with it,
    // or it would go on showing the first permission.
    EXPECT_EQ(rig.panel->content(), rig.helper->card());
    EXPECT_EQ(rig.helper->kind(), PermissionKind::screenRecording);
    EXPECT_EQ(traceLinesSince(start, "permissions: helper"),
              QStringList({"permissions: helper beside System Settings (accessibility)",
                           "permissions: helper beside System Settings (screenRecording)"}));
    // One follow timer and the new card's demonstration.
    EXPECT_EQ(rig.scheduler->pendingCount(), 2u);
    rig.helper->hide();
    rig.helper->show(PermissionKind::accessibility);
    EXPECT_EQ(rig.panelsMade, 1);
    EXPECT_TRUE(rig.panel->isShown());
}

TEST(PermissionHelper, TheCardClosesDragsItsWindowOffersOurFileAndShowsTheSwitch)
{
    HelperRig rig;
    rig.helper->show(PermissionKind::accessibility);
    HelperCard* card = rig.helper->card();
    card->show();

    // No drag is started here to take over the data, so the test has to free it.
    std::unique_ptr<QMimeData> data(card->iconDragData());
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/opt/vesk/bin/vesk"))});

    QTest::mouseClick(card, Qt::LeftButton, {}, card->closeRect().center().toPoint());
    EXPECT_EQ(rig.closes, 1);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(rig.closes, 1) << "the background is no button";

    // Dragged by its background: 30 right and 20 down on screen is 20 lower in y-up points.
    const QPointF before = rig.origin();
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(card, QPoint(230, 30));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(230, 30));
    EXPECT_EQ(rig.origin(), before + QPointF(30, -20));

    // The clicks and the drag took no scheduler time, so the demonstration is still at its start.
    // It waits demoOffDelay while off and demoOnDelay while on, and each advance lands on exactly
    // one flip.
    EXPECT_FALSE(card->switchOn());
    rig.scheduler->advance(HelperCard::demoOffDelay);
    EXPECT_TRUE(card->switchOn());
    rig.scheduler->advance(HelperCard::demoOnDelay);
    EXPECT_FALSE(card->switchOn());
    rig.scheduler->advance(HelperCard::demoOffDelay);
    EXPECT_TRUE(card->switchOn()) << "and again";
}

TEST(PermissionHelper, TheSwitchSlidesOnUnderASpringAndBackUnderAnEase)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    bool reduce = false;
    HelperCard::Callbacks callbacks;
    // Captured by reference, so a later change of reduce reaches the card that already exists.
    callbacks.reduceMotion = [&] { return reduce; };
    HelperCard card(PermissionKind::accessibility, QIcon(), QStringLiteral("/opt/vesk/bin/vesk"), scheduler, callbacks);
    // Steps frame by frame; returns the extremes the knob reached.
    const auto run = [&](double seconds) {
        std::pair<double, double> range{card.switchPosition(), card.switchPosition()};
        // The small tolerance keeps rounding in the summed time from adding a frame. The range
        // starts with the current position, so a run without movement still returns valid
        // extremes.
        for (double t = 0; t < seconds - 1e-9; t += HelperCard::frameSeconds) {
            scheduler->advance(HelperCard::frameSeconds);
            range = {std::min(range.first, card.switchPosition()), std::max(range.second, card.switchPosition())};
        }
        return range;
    };

    scheduler->advance(HelperCard::demoOffDelay);
    EXPECT_TRUE(card.switchOn());
    // The switch's state flips at once while the knob follows over the coming frames, so the two
    // disagree during a slide.
    EXPECT_EQ(card.switchPosition(), 0) << "the knob starts where it was";
    run(0.1);
    EXPECT_GT(card.switchPosition(), 0.2);
    EXPECT_LT(card.switchPosition(), 1);
    const auto on = run(0.9);
    EXPECT_GT(on.second, 1.0) << "the spring overshoots a little";
    EXPECT_LT(on.second, 1.05);
    EXPECT_EQ(card.switchPosition(), 1);
    EXPECT_FALSE(card.switchMoving()) << "no frames once it rests";

    // Advances one frame at a time and stops on the frame of the flip, so a following run measures
    // from the start of the slide. It would not return if the demonstration had stopped.
    const auto untilFlipped = [&] {
        for (const bool was = card.switchOn(); card.switchOn() == was;)
            scheduler->advance(HelperCard::frameSeconds);
    };
    untilFlipped();
    EXPECT_FALSE(card.switchOn());
    // Half of the 0.25 second ease, so the knob should be near the middle. The wide bounds allow
    // for whole frames.
    const auto half = run(0.125);
    EXPECT_GT(card.switchPosition(), 0.3);
    EXPECT_LT(card.switchPosition(), 0.7);
    // Together with the 0.125 before, this makes 0.275 seconds, a little past the end so that the
    // last frame is included.
    const auto off = run(0.15);
    EXPECT_EQ(card.switchPosition(), 0) << "a 0.25 s ease";
    EXPECT_GE(std::min(half.first, off.first), 0) << "an ease never passes its end";

    // With less motion the short ease is used both ways; stopping leaves nothing pending.
    reduce = true;
    untilFlipped();
    // The extra frame lets the ease finish when its duration is not a whole number of frames.
    const auto reduced = run(VeskMotion::reduced.duration + HelperCard::frameSeconds);
    EXPECT_EQ(card.switchPosition(), 1);
    EXPECT_LE(reduced.second, 1.0);
    untilFlipped();
    run(0.05);
    // Makes sure the stop comes in the middle of a slide. Otherwise the check below would not show
    // that the pending frame is cancelled too.
    ASSERT_TRUE(card.switchMoving());
    card.stopDemo();
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

// The card is a rounded dark card on a clear window: clear past its corners, its faint border
// inside the edge (not cut off by it), the plain material just within.
TEST(PermissionHelper, TheCardDrawsItsMaterialInsideItsRoundedEdge)
{
    // Without a scheduler no demonstration runs, so the drawing stays still.
    HelperCard card(PermissionKind::contacts, QIcon(), QString(), nullptr, {});
    QImage image(HelperCard::cardSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the corner checks need a clear start.
    image.fill(Qt::transparent);
    // Passing only DrawChildren leaves out the window background, which could otherwise fill the
    // corners.
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int w = image.width(), h = image.height();
    for (const QPoint corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_GT(qAlpha(image.pixel(220, 4)), 230) << "the material is nearly opaque";
    // Sampled at the middle of each side, away from the rounding. The border has to be lighter
    // than the material four rows in.
    for (const QPoint edge : {QPoint(220, 0), QPoint(220, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
        EXPECT_GT(qGray(image.pixel(edge)), qGray(image.pixel(220, 4))) << "border at " << edge.x() << "," << edge.y();
    // The icon's soft shadow falls below it (here with no icon drawn over it).
    const QRectF icon = card.iconRect();
    const int x = int(icon.center().x());
    // Two rows below the icon is compared with four rows above it and with plain material, so the
    // shadow must darken the lower side in particular.
    EXPECT_LT(qGray(image.pixel(x, int(icon.bottom()) + 2)), qGray(image.pixel(x, int(icon.top()) - 4)));
    EXPECT_LT(qGray(image.pixel(x, int(icon.bottom()) + 2)), qGray(image.pixel(220, 4)));
}

} // namespace
} // namespace vesk::test::permission_helper_test
