/*
 * Builds the outline of the bridge from proportions of its rectangle: down the left side in two
 * curves, across the foot, up the mirrored right side and closed along the top.
 */
#include "vesk/island/drawing/NeckShape.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <algorithm>

namespace vesk {

QPainterPath NeckShape::path(const QRectF& rect) const
{
    const double W = std::max(0.0, finiteOrZero(rect.width()));
    const double H = std::max(0.0, finiteOrZero(rect.height()));
    const double minX = finiteOrZero(rect.x()), minY = finiteOrZero(rect.y());
    const double maxX = minX + W, maxY = minY + H;
    // At a width of 100 the waist keeps 100 - 2 * 32.8 = 34.4 and the foot 100 - 2 * 13 = 74.
    const double a = 0.328 * W; // inward reach of the waist
    const double b = 0.13 * W;  // inward reach of the foot

    QPainterPath p;
    p.moveTo(minX, minY);
    // Each control point shares its x with the end point beside it, which makes the tangents
    // vertical. The right side repeats these heights, so both sides must change together.
    p.cubicTo(minX, minY + 0.32 * H, minX + a, minY + 0.18 * H, minX + a, minY + 0.5 * H);
    p.cubicTo(minX + a, minY + 0.82 * H, minX + b, minY + 0.68 * H, minX + b, maxY);
    p.lineTo(maxX - b, maxY);
    p.cubicTo(maxX - b, minY + 0.68 * H, maxX - a, minY + 0.82 * H, maxX - a, minY + 0.5 * H);
    p.cubicTo(maxX - a, minY + 0.18 * H, maxX, minY + 0.32 * H, maxX, minY);
    p.closeSubpath();
    return p;
}

} // namespace vesk
