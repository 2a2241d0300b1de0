// Hiding, parking and restoring Notification Center's banner window.
#include "NotificationTestSupport.h"

#include "vesk/core/Clock.h"

#include <gtest/gtest.h>

namespace vesk::test::banner_window_test {

using namespace vesk;
using namespace vesk::test;

namespace {

struct WindowRig : ReaderRig {
    ScopedDefaults defaults;
    BannerWindow& window = reader->bannerWindow();

    WindowRig() { onlyInVesk(true); }
    void onlyInVesk(bool on) { defaults->set(QStringLiteral("notifications.onlyInVesk"), on); }
};

} // namespace

TEST(BannerWindow, HidesRemembersAndTracesEachHide)
{
    ScopedTrace trace;
    WindowRig r;
    r.window.guardBannerWindow(QStringLiteral("look"));
    EXPECT_EQ(r.nc.windowPosition(), QPointF(-8000, 0));
    EXPECT_EQ(r.window.savedBannerPosition(), QPointF(120, 0));
    r.scheduler->advance(2.5);
    r.nc.setWindowPosition(QPointF(12.9, 0));
    r.window.guardBannerWindow(QStringLiteral("AXWindowMoved"));
    r.nc.setWindowPosition(QPointF(-3.7, 0));
    r.window.guardBannerWindow(QStringLiteral("guard"));
    EXPECT_EQ(trace->starting(QStringLiteral("banner window")),
              (QStringList{"banner window was on screen (x 120) → hidden on look, first",
                           "banner window was on screen (x 12) → hidden on AXWindowMoved, 2.5 s after the last hide",
                           "banner window was on screen (x -3) → hidden on guard, 0.0 s after the last hide"}));
    EXPECT_EQ(r.window.bannerWindowXText(), QStringLiteral("x -8000"));

    // Switched off: the window goes back where it stood.
    r.onlyInVesk(false);
    r.window.guardBannerWindow(QStringLiteral("look"));
    EXPECT_EQ(r.nc.windowPosition(), QPointF(-3.7, 0));
}

TEST(BannerWindow, TheLinesBetweenHiddenParkedAndOnScreen)
{
    struct Case {
        double x;
        bool moved;
    };
    // One 1512-point screen: E = 1511; parked from 1510 on.
    for (const Case& c : std::vector<Case>{{-4000, false}, {-3999, true}, {1509, true}, {1510, true}}) {
        SCOPED_TRACE(c.x);
        WindowRig r;
        r.nc.setWindowPosition(QPointF(c.x, 7));
        r.window.guardBannerWindow(QStringLiteral("look"));
        EXPECT_EQ(r.nc.windowX() != c.x, c.moved);
        if (c.moved) {
            EXPECT_EQ(r.nc.windowPosition(), QPointF(-8000, 7));
        }
        // A parked window is hidden without being remembered.
        EXPECT_EQ(r.window.savedBannerPosition().has_value(), c.x > -4000 && c.x < 1510);
    }
}

TEST(BannerWindow, AnUnreadablePositionKeepsTheSavedOne)
{
    WindowRig r;
    r.window.guardBannerWindow(QStringLiteral("look"));
    ASSERT_EQ(r.window.savedBannerPosition(), QPointF(120, 0));
    r.nc.setWindowPosition(QPointF(300, 0));
    r.nc.ax.setFault(r.nc.window, QStringLiteral("AXPosition"), AXError::cannotComplete);
    r.window.guardBannerWindow(QStringLiteral("look"));
    r.nc.ax.setFault(r.nc.window, QStringLiteral("AXPosition"), AXError::success);
    EXPECT_EQ(r.window.savedBannerPosition(), QPointF(120, 0));
}

TEST(BannerWindow, ShowsTheListAndCallAlerts)
{
    ScopedTrace trace;
    WindowRig r;
    r.window.guardBannerWindow(QStringLiteral("look"));
    // The user opened the list: back to where it stood.
    const AXElement a = r.nc.element(r.nc.window, "AXGroup");
    const AXElement b = r.nc.element(a, "AXGroup");
    const AXElement history = r.nc.element(b, "AXButton", {{"AXIdentifier", "AXShowHistoryButton"}});
    r.window.guardBannerWindow(QStringLiteral("look"));
    EXPECT_EQ(r.nc.windowPosition(), QPointF(120, 0));
    r.nc.ax.removeElement(history);
    r.window.guardBannerWindow(QStringLiteral("look"));

    // A readable alert leaves the hidden window alone; an unreadable one parks it once.
    const AXElement alert = r.nc.element(r.nc.window, "AXGroup", {{"AXIdentifier", "FACETIME_NOTIFICATION"}});
    const AXElement answer = r.nc.element(alert, "AXButton", {{"AXDescription", "Accept"}});
    r.reader->flags().callAlertElement = alert;
    r.window.guardBannerWindow(QStringLiteral("call"));
    EXPECT_EQ(r.nc.windowX(), -8000);
    r.nc.ax.removeElement(answer);
    for (int i = 0; i < 3; ++i)
        r.window.guardBannerWindow(QStringLiteral("call"));
    EXPECT_EQ(r.nc.windowX(), 1511);
    EXPECT_EQ(trace->starting(QStringLiteral("call: alert kept")).size(), 1);

    // The alert is gone: hidden again, unless a capture holds the window.
    r.nc.ax.removeElement(alert);
    r.reader->flags().pictureCaptureInProgress = 1;
    r.window.guardBannerWindow(QStringLiteral("look"));
    EXPECT_EQ(r.nc.windowX(), 1511);
    r.reader->flags().pictureCaptureInProgress = 0;
    r.window.guardBannerWindow(QStringLiteral("look"));
    EXPECT_EQ(r.nc.windowX(), -8000);

    // Nothing touches the window while vesk drives Notification Center itself.
    r.nc.setWindowPosition(QPointF(50, 0));
    r.reader->flags().notificationCenterInUse = 1;
    r.window.guardBannerWindow(QStringLiteral("look"));
    EXPECT_EQ(r.nc.windowX(), 50);
}

TEST(BannerWindow, GuardRestoreClickAndWait)
{
    WindowRig r;
    r.reader->start();
    r.window.startWindowGuard();
    r.nc.setWindowPosition(QPointF(200, 0));
    r.scheduler->advance(0.05);
    EXPECT_EQ(r.nc.windowX(), -8000) << "the guard re-hides at once";
    r.scheduler->advance(8.1);
    EXPECT_FALSE(r.window.windowGuardRunning());

    // At quit a parked window goes back to the saved position.
    r.nc.setWindowPosition(QPointF(1511, 0));
    r.window.restoreBannerWindow();
    EXPECT_EQ(r.nc.windowPosition(), QPointF(200, 0));

    // A click brings the hidden window to the saved x, clicks, and hides it again.
    r.nc.setWindowPosition(QPointF(-8000, 40));
    const AXElement target = r.nc.element(r.nc.window, "AXButton");
    r.nc.ax.setValue(target, "AXPosition", QPointF(210, 50));
    r.nc.ax.setValue(target, "AXSize", QSizeF(20, 20));
    std::optional<QPointF> clicked;
    std::optional<bool> done;
    r.window.clickInBannerWindow(target, 3, 4, [&](QPointF p) { clicked = p; return true; }, [&](bool ok) { done = ok; });
    EXPECT_EQ(r.nc.windowPosition(), QPointF(200, 40));
    EXPECT_TRUE(r.window.bannerWindowHeld());
    r.scheduler->advance(0.16);
    EXPECT_EQ(clicked, QPointF(213, 54));
    r.scheduler->advance(0.25);
    EXPECT_EQ(done, true);
    EXPECT_EQ(r.nc.windowPosition(), QPointF(-8000, 40));

    // A point beyond the element is refused: nothing clicked, the window hidden again and let go.
    clicked.reset();
    done.reset();
    r.window.clickInBannerWindow(target, 25, 4, [&](QPointF p) { clicked = p; return true; }, [&](bool ok) { done = ok; });
    r.scheduler->advance(0.5);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(done, false);
    EXPECT_FALSE(r.window.bannerWindowHeld());
    EXPECT_EQ(r.nc.windowPosition(), QPointF(-8000, 40));

    // Waiting for a window that never comes gives up after the time given, on the monotonic clock.
    r.nc.ax.setValue(r.nc.window, "AXSubrole", QStringLiteral("AXUnknown"));
    std::optional<bool> hidden;
    r.window.hideBannerWindowWhenShown(1.0, [&](bool ok) { hidden = ok; });
    r.scheduler->advance(0.99);
    EXPECT_FALSE(hidden);
    r.scheduler->advance(0.02);
    EXPECT_EQ(hidden, false);
    EXPECT_EQ(r.window.bannerWindowXText(), QStringLiteral("none"));
}

TEST(BannerWindow, WaitingForTheWindowIgnoresWallClockJumps)
{
    ScopedDefaults defaults;
    NotificationCenterTree nc;
    nc.ax.setValue(nc.window, "AXSubrole", QStringLiteral("AXUnknown"));
    SimScreens screens;
    screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
    BannerParser parser(nc.ax);
    NotificationCenterFlags flags;
    auto scheduler = std::make_shared<ManualScheduler>();
    ManualClock wall;
    BannerWindow window(nc.ax, screens, parser, flags, scheduler, wall.clock(), [scheduler] { return scheduler->now(); });

    std::optional<bool> hidden;
    window.hideBannerWindowWhenShown(1.0, [&](bool ok) { hidden = ok; });
    scheduler->advance(0.5);
    wall.advance(3600); // the wall clock jumps an hour ahead mid-wait
    scheduler->advance(0.3);
    nc.ax.setValue(nc.window, "AXSubrole", QStringLiteral("AXSystemDialog"));
    scheduler->advance(0.1);
    EXPECT_EQ(hidden, true);
    EXPECT_EQ(nc.windowX(), -8000);
    EXPECT_EQ(window.savedBannerPosition(), QPointF(120, 0));
}

} // namespace vesk::test::banner_window_test
