#pragma once

#include <QPainterPath>
#include <QRectF>

namespace vesk {

// The waisted bridge between the island and a pill detached below it: full width at the top,
// narrowing to about a third at half height and widening again to three quarters at the foot, every
// curve meeting its neighbour with a vertical tangent. It has no parameters: only its frame changes.
struct NeckShape {
    QPainterPath path(const QRectF& rect) const;
    bool operator==(const NeckShape&) const = default;
};

} // namespace vesk
