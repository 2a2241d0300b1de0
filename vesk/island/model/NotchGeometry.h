#pragma once

#include "vesk/platform/Screens.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace vesk {

// Where the island sits: the screen that shows it and the notch (or simulated notch) on it, in
// global coordinates (origin bottom-left, y up). The notch's top edge is always the screen's top.
struct NotchGeometry {
    enum class Source { auxiliaryAreas, safeAreaFallback, simulated };

    quint32 displayID = 0;
    bool isBuiltIn = false;
    QRectF screenFrame;
    QRectF visibleFrame;
    QRectF notchRect;
    Source source = Source::simulated;

    // Rectangles are compared exactly (QRectF's own == is fuzzy).
    bool operator==(const NotchGeometry& other) const;

    // The notch of one screen; a screen without one gets the simulated notch, whose size depends
    // on whether the floating island is on (read once from the settings by the first form).
    static NotchGeometry forScreen(const ScreenInfo& screen);
    static NotchGeometry forScreen(const ScreenInfo& screen, bool floatingIsland);

    // Used when no screen is attached: 1440 × 900 with a 185 × 32 notch centred at its top.
    static NotchGeometry defaultGeometry();
};

QString toString(NotchGeometry::Source source);

} // namespace vesk
