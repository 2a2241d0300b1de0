#pragma once

#include "vesk/island/model/NotchGeometry.h"
#include "vesk/platform/PanelWindow.h"

#include <QRectF>

#include <memory>

namespace vesk {

// The one panel the island lives in: 760 × 500 points hanging from the top edge of the chosen
// screen, centred on its notch, above the top bar, on every desktop, transparent and letting every
// click through until pointer tracking says otherwise. It takes the keyboard only while
// `allowsKey` is set and never becomes the main window.
class NotchPanel final {
public:
    static constexpr double width = 760;
    static constexpr double height = 500;
    static constexpr int level = 27; // above the top bar's level: the window stays on top
    static constexpr int topBarLevel = 25;

    // Takes the window and gives it the island panel's settings.
    explicit NotchPanel(std::unique_ptr<PanelWindow> window);

    PanelWindow& window() { return *m_window; }
    const PanelWindow& window() const { return *m_window; }

    bool allowsKey() const { return m_window->acceptsKeyboard(); }
    void setAllowsKey(bool allows) { m_window->setAcceptsKeyboard(allows); }
    bool canBecomeKeyWindow() const { return allowsKey(); }
    static constexpr bool canBecomeMainWindow() { return false; }

    // Centred on the notch, top edge on the top edge of the screen (screen coordinates, y up).
    static QRectF wantedFrame(const NotchGeometry& geometry);
    // The panel is re-framed only when it is 1 pt or more off, or not exactly 760 × 500.
    static bool isOff(const QRectF& current, const QRectF& wanted);

private:
    std::unique_ptr<PanelWindow> m_window;
};

} // namespace vesk
