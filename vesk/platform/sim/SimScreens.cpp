/*
 * Holds a screen layout supplied by the caller and builds two ready-made screen descriptions for
 * it.
 */
#include "vesk/platform/sim/SimScreens.h"

namespace vesk {

std::optional<ScreenInfo> SimScreens::mainScreen() const
{
    // The index is checked at each call because setScreens() may shrink the list: index 0 with no
    // screens gives no main screen.
    if (m_mainIndex && *m_mainIndex < m_screens.size())
        return m_screens[*m_mainIndex];
    return std::nullopt;
}

void SimScreens::setScreens(std::vector<ScreenInfo> screens)
{
    m_screens = std::move(screens);
    emit screensChanged();
}

ScreenInfo SimScreens::notchedLaptop(quint32 displayID)
{
    ScreenInfo s;
    s.displayID = displayID;
    s.isBuiltIn = true;
    s.frame = QRectF(0, 0, 1512, 982);
    // 982 less the 32 point strip that holds the top areas.
    s.visibleFrame = QRectF(0, 0, 1512, 950);
    // Reported relative to the screen: left area up to x 656, right area from x 856.
    s.auxiliaryTopLeftArea = QRectF(0, 950, 656, 32);
    s.auxiliaryTopRightArea = QRectF(856, 950, 656, 32);
    s.safeAreaTopInset = 32;
    s.name = QStringLiteral("Built-in Retina Display");
    return s;
}

ScreenInfo SimScreens::plainScreen(quint32 displayID, const QRectF& frame, double topBar)
{
    ScreenInfo s;
    s.displayID = displayID;
    s.frame = frame;
    // The origin stays and only the height shrinks, so y grows upwards: a height of 1080 with a
    // bar of 24 leaves 0 to 1056.
    s.visibleFrame = QRectF(frame.x(), frame.y(), frame.width(), frame.height() - topBar);
    s.name = QStringLiteral("Display %1").arg(displayID);
    return s;
}

} // namespace vesk
