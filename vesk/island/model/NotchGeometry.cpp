/*
 * Works out where the notch of a screen is, trying the most exact source first: the gap between
 * the two auxiliary areas, then the safe-area inset, then a simulated notch. Each branch records
 * its choice in `source` and puts the top edge on the top of the screen. The one-argument
 * forScreen() only decides whether the setting has to be read and leaves the geometry to the other
 * form.
 */
#include "vesk/island/model/NotchGeometry.h"

#include "vesk/core/Preferences.h"

#include <cmath>

namespace vesk {

namespace {

// Even a tiny difference counts as a change, and a rectangle holding NaN is unequal to itself.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool positive(double v) { return std::isfinite(v) && v > 0; }

} // namespace

bool NotchGeometry::operator==(const NotchGeometry& o) const
{
    return displayID == o.displayID && isBuiltIn == o.isBuiltIn && sameRect(screenFrame, o.screenFrame)
           && sameRect(visibleFrame, o.visibleFrame) && sameRect(notchRect, o.notchRect) && source == o.source;
}

NotchGeometry NotchGeometry::forScreen(const ScreenInfo& screen)
{
    // Repeats the tests that make the two-argument form return before its simulated branch. Keep
    // both in step, or a screen could reach that branch with the setting unread and taken as
    // false.
    const bool areasApart = screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea
                            && screen.auxiliaryTopRightArea->left() > screen.auxiliaryTopLeftArea->right();
    const bool hasNotch = areasApart || positive(screen.safeAreaTopInset);
    // Only a screen without a notch needs the floating-island setting.
    return forScreen(screen, hasNotch ? false : floatingIslandEnabled());
}

NotchGeometry NotchGeometry::forScreen(const ScreenInfo& screen, bool floatingIsland)
{
    const QRectF s = screen.frame;
    NotchGeometry g;
    g.displayID = screen.displayID;
    g.isBuiltIn = screen.isBuiltIn;
    g.screenFrame = s;
    g.visibleFrame = screen.visibleFrame;
    const double inset = screen.safeAreaTopInset;

    if (screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
        const QRectF l = *screen.auxiliaryTopLeftArea;
        const QRectF r = *screen.auxiliaryTopRightArea;
        if (r.left() > l.right()) {
            // Areas reported relative to the screen are moved into global coordinates.
            const double offset = l.left() < s.left() - 0.5 ? s.left() : 0.0;
            const double h = positive(inset) ? inset : l.height();
            // With a screen at x 2000 whose top is 982, areas ending at 663 and starting again at
            // 849, and an inset of 32, the offset is 2000 and the notch is (2663, 950, 186, 32).
            g.notchRect = QRectF(offset + l.right(), s.bottom() - h, r.left() - l.right(), h);
            g.source = Source::auxiliaryAreas;
            return g;
        }
    }
    // In bottom-left coordinates a QRectF's "bottom()" is its maxY: the top edge of the screen.
    if (positive(inset)) {
        // The inset gives only a height, so the width is fixed at 185 and 92.5 is half of it.
        g.notchRect = QRectF(s.center().x() - 92.5, s.bottom() - inset, 185, inset);
        g.source = Source::safeAreaFallback;
        return g;
    }
    const double gap = s.bottom() - screen.visibleFrame.bottom(); // the top bar's height, 0 without one
    double width = 0;
    double height = 0;
    if (floatingIsland) {
        width = 120;
        // No top bar gives 30, a bar of 20 is raised to 26, and one of 40 is kept.
        height = std::max(positive(gap) ? gap : 30.0, 26.0);
    } else {
        width = 185;
        height = positive(gap) ? gap : 24.0;
    }
    g.notchRect = QRectF(s.center().x() - width / 2, s.bottom() - height, width, height);
    g.source = Source::simulated;
    return g;
}

NotchGeometry NotchGeometry::defaultGeometry()
{
    NotchGeometry g;
    g.screenFrame = QRectF(0, 0, 1440, 900);
    g.visibleFrame = g.screenFrame;
    // Centred by hand: (1440 - 185) / 2 = 627.5, and 900 - 32 = 868.
    g.notchRect = QRectF(627.5, 868, 185, 32);
    g.source = Source::simulated;
    return g;
}

QString toString(NotchGeometry::Source source)
{
    switch (source) {
    case NotchGeometry::Source::auxiliaryAreas: return QStringLiteral("auxiliaryAreas");
    case NotchGeometry::Source::safeAreaFallback: return QStringLiteral("safeAreaFallback");
    case NotchGeometry::Source::simulated: return QStringLiteral("simulated");
    }
    return {};
}

} // namespace vesk
