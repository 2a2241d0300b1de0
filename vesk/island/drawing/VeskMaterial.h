#pragma once

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/model/VeskSurfaceMetrics.h"

#include <QColor>
#include <QImage>

#include <optional>

class QPainter;

namespace vesk {

// The island's own surface: a black fill in the notch outline that cross-fades into a frosted,
// lit material (blurred backdrop, darkening, ambient glow, bottom sheen and edge light) as the
// glass fraction of the metrics goes from 0 to 1. The top band of the notch's depth stays plain
// black. Under Reduce Transparency it is plain black whatever the glass fraction.
struct VeskMaterial {
    VeskSurfaceMetrics metrics;
    double bandHeight = 0; // depth of the top band that stays black: the notch rectangle's height
    std::optional<QColor> ambient;
    bool floating = false;

    bool operator==(const VeskMaterial&) const = default;

    // The outline every layer is drawn in.
    NotchShape shape() const;

    // Paints the surface filling `rect` (the size the surface is laid out at).
    void paint(QPainter& painter, const QRectF& rect, const GlassContext& context = {}) const;

    // The band fraction β = min(bandHeight / H, 1) for H = metrics.height > 0, else 1.
    double bandFraction() const;
    // Whether the frosted layer is drawn at all: only while the glass fraction is above 0 and
    // transparency is not reduced (so the resting and compact island is a single black fill).
    bool drawsFrostedLayer(bool reduceTransparency) const;

    // The frosted layer above its blurred backdrop (darkening, ambient glow, bottom sheen, edge
    // light) in an image of `size` at `dpr`, to draw clipped to the outline. Cached.
    QImage frostImage(const QSizeF& size, double dpr) const;
};

} // namespace vesk
