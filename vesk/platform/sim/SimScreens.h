#pragma once

#include "vesk/platform/Screens.h"

namespace vesk {

// Screens described by a test or a demo scene: any layout, with or without a notch.
class SimScreens final : public Screens {
    Q_OBJECT
public:
    using Screens::Screens;

    std::vector<ScreenInfo> screens() const override { return m_screens; }
    std::optional<ScreenInfo> mainScreen() const override;
    QPointF pointerLocation() const override { return m_pointer; }

    // Replaces the layout and announces the change.
    void setScreens(std::vector<ScreenInfo> screens);
    // Which entry counts as the main screen; none: no main screen.
    void setMainScreenIndex(std::optional<std::size_t> index) { m_mainIndex = index; }
    void setPointerLocation(const QPointF& point) { m_pointer = point; }

    // A built-in 1512 × 982 screen with a camera housing: top areas left and right of a 200 pt
    // notch, 32 pt tall (the numbers of a 14-inch laptop).
    static ScreenInfo notchedLaptop(quint32 displayID = 1);
    // An external screen without a notch at `frame`, with a top bar of `topBar` points.
    static ScreenInfo plainScreen(quint32 displayID, const QRectF& frame, double topBar = 24);

private:
    std::vector<ScreenInfo> m_screens;
    std::optional<std::size_t> m_mainIndex = 0;
    QPointF m_pointer;
};

} // namespace vesk
