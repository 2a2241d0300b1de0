/*
 * Makes a single pass over Notification Center's windows and brings those outside the horizontal
 * range back to the origin, doing nothing without accessibility permission or a Notification
 * Center process.
 */
#include "vesk/notifications/BannerRestore.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/platform/Screens.h"

#include <algorithm>

namespace vesk {

void restoreBanners(Accessibility& ax, const Screens& screens)
{
    if (!ax.isTrusted())
        return;
    const auto pid = notificationCenterPID(ax);
    if (!pid)
        return;
    for (const AXElement& window : axElementArray(ax, ax.applicationElement(*pid), QStringLiteral("AXWindows"))) {
        const double x = axPosition(ax, window).x();
        double rightEdge = 0;
        const auto all = screens.screens();
        if (!all.empty()) {
            rightEdge = all.front().frame.right();
            for (const ScreenInfo& s : all)
                rightEdge = std::max(rightEdge, s.frame.right());
        }
        // With a right edge of 1440, a window at x 1438 is moved and one at 1437 stays. Without
        // screens the edge is 0.
        if (x < -1000 || x >= rightEdge - 2)
            ax.setAttribute(window, QStringLiteral("AXPosition"), QPointF(0, 0));
    }
}

} // namespace vesk
