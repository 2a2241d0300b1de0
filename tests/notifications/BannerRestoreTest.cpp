// The helper's restore of Notification Center's windows after vesk ended without putting them back.
#include "NotificationTestSupport.h"

#include "vesk/notifications/BannerRestore.h"

#include <gtest/gtest.h>

namespace vesk::test::banner_restore_test {

using namespace vesk;
using namespace vesk::test;

// Runs restoreBanners on a simulated Notification Center tree: a window outside the range of the
// screens goes to (0, 0), others keep their place. The same call is then made with no screens,
// first while the position attribute fails and then with it working again, and at last with
// accessibility trust withdrawn, when nothing moves.
TEST(BannerRestore, MovesWindowsBeyondTheThresholdsToTheOrigin)
{
    struct Case {
        double x;
        bool moved;
    };
    // One screen whose right edge is W = 1512: W - 2 is moved, W - 3 stays.
    for (const Case& c : std::vector<Case>{{-8000, true}, {-1001, true}, {-1000, false}, {1509, false}, {1510, true}}) {
        SCOPED_TRACE(c.x);
        NotificationCenterTree nc;
        SimScreens screens;
        screens.setScreens({SimScreens::plainScreen(1, QRectF(0, 0, 1512, 982))});
        // The window starts at y 30, so an expected (0, 0) shows that a move resets both
        // coordinates.
        nc.setWindowPosition(QPointF(c.x, 30));
        restoreBanners(nc.ax, screens);
        EXPECT_EQ(nc.windowPosition(), c.moved ? QPointF(0, 0) : QPointF(c.x, 30));
    }

    NotificationCenterTree nc;
    SimScreens none;
    nc.ax.setFault(nc.window, QStringLiteral("AXPosition"), AXError::cannotComplete);
    restoreBanners(nc.ax, none);
    nc.ax.setFault(nc.window, QStringLiteral("AXPosition"), AXError::success);
    EXPECT_EQ(nc.windowPosition(), QPointF(120, 0)) << "the write failed too; nothing else happens";
    restoreBanners(nc.ax, none);
    EXPECT_EQ(nc.windowPosition(), QPointF(0, 0)) << "with no screen every window is moved";

    nc.setWindowPosition(QPointF(-8000, 0));
    nc.ax.setTrusted(false);
    restoreBanners(nc.ax, none);
    // A trusted tree moves a window at -8000, as the first case above shows, so the unchanged x
    // comes from the missing trust.
    EXPECT_EQ(nc.windowX(), -8000);
}

} // namespace vesk::test::banner_restore_test
