#include "vesk/island/shell/NotchPanel.h"

#include <cmath>

namespace vesk {

NotchPanel::NotchPanel(std::unique_ptr<PanelWindow> window)
    : m_window(std::move(window))
{
    m_window->setAcceptsKeyboard(false);
    m_window->setFrame(QRectF(0, 0, width, height));
    m_window->setStaysOnTop(level >= topBarLevel);
    m_window->setAlpha(1);
    // The window system routes clicks by the input region, which the controller keeps on the
    // island and its pill: empty at first, so every click passes through. Deciding by the shape
    // rather than by switching the whole window on pointer moves also holds when the pointer is
    // warped straight onto the island and clicked before any move is reported.
    m_window->setClickThrough(false);
}

QRectF NotchPanel::wantedFrame(const NotchGeometry& geometry)
{
    return QRectF(geometry.notchRect.center().x() - width / 2, geometry.screenFrame.bottom() - height, width, height);
}

bool NotchPanel::isOff(const QRectF& current, const QRectF& wanted)
{
    const double dx = std::abs(current.left() - wanted.left());
    const double dTop = std::abs(current.bottom() - wanted.bottom()); // maxY: the top edge, y up
    // A frame that is not finite counts as off, whatever the comparisons say.
    return !(dx < 1) || !(dTop < 1) || current.width() != width || current.height() != height;
}

} // namespace vesk
