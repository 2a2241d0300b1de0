#pragma once

#include "vesk/platform/Screens.h"

class QScreen;

namespace vesk {

// The screens as Qt reports them, converted once into the island's coordinates: origin at the
// bottom-left corner of the primary screen, y up. Linux screens have no camera housing, so no
// auxiliary areas and no top inset are reported; the island then simulates a notch.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);

    std::vector<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;
    QPointF pointerLocation() const override;

    static ScreenInfo info(const QScreen* screen);
    // Qt's virtual-desktop rectangle (origin top-left, y down) ↔ the island's space. The same
    // formula goes both ways; it pivots on the primary screen's bottom edge.
    static QRectF toBottomLeft(const QRectF& qtRect);
    static QRectF fromBottomLeft(const QRectF& rect);
    static QPointF toBottomLeft(const QPointF& qtPoint);
    // A stable non-zero identifier from the output's name (0 for a screen without a name).
    static quint32 displayID(const QString& outputName);
    // Laptop panels: eDP, LVDS and DSI outputs.
    static bool isBuiltInOutput(const QString& outputName);

private:
    void watch(QScreen* screen);
};

} // namespace vesk
