#include "vesk/island/layout/IslandLayout.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

double clamp01(double v) { return std::clamp(finiteOrZero(v), 0.0, 1.0); }

double length(double v) { return std::max(0.0, finiteOrZero(v)); }

// A uniform or stretched scale about the top centre of `rect`.
QTransform topScale(const QRectF& rect, double sx, double sy)
{
    LayerEffect e;
    e.anchor = topCentre;
    e.scaleX = sx;
    e.scaleY = sy;
    return e.transform(rect);
}

// Composes effects given from inner to outer on a layer laid out at `rect`, then `outer`.
LayerGeometry compose(const QRectF& rect, const std::vector<LayerEffect>& effects, const QTransform& outer)
{
    LayerGeometry g;
    g.rect = rect;
    QTransform t;
    double blurSquares = 0;
    for (const auto& e : effects) {
        t = t * e.transform(rect);
        g.opacity *= clamp01(e.opacity);
        blurSquares += length(e.blur) * length(e.blur);
    }
    g.local = t;
    g.transform = t * outer;
    g.blur = std::sqrt(blurSquares);
    return g;
}

QRectF unite(const QRectF& a, const QRectF& b)
{
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return a.united(b);
}

} // namespace

double surfaceRadius(const VeskSurfaceMetrics& metrics, bool floating, bool expandedStyle)
{
    if (floating && !expandedStyle)
        return length(metrics.height) / 2;
    return length(metrics.bottomRadius);
}

IslandLayout IslandLayout::compute(const IslandLayoutInput& in)
{
    IslandLayout out;
    out.centreX = length(in.canvas.width()) / 2;
    out.topPadding = in.floating ? 10 : 0;
    const double cx = out.centreX;
    const double top = out.topPadding;
    const double notchHeight = length(in.notchHeight);

    // Canvas: the floating island's 80 %, the quiet collapse and the arrival, all about the top
    // centre of the stack, then the nudge the window did not take up.
    const double q = clamp01(in.quietCollapse);
    const double a = clamp01(in.arrival);
    const double canvasScale = (in.floating ? 0.8 : 1.0) * (1 - 0.85 * q) * (1 - 0.4 * (1 - a));
    {
        LayerEffect e;
        e.anchor = topCentre;
        e.scaleX = e.scaleY = canvasScale;
        e.dx = finiteOrZero(in.horizontalNudge);
        out.canvas = e.transform(QRectF(0, 0, length(in.canvas.width()), length(in.canvas.height())));
    }
    out.canvasOpacity = (1 - q) * a;
    out.canvasBlur = std::hypot(6 * q, 8 * (1 - a));

    // The island surface.
    const VeskSurfaceMetrics& m = in.metrics;
    const double w = length(m.width);
    const double h = length(m.height);
    const QRectF surfaceRect(cx - w / 2, top, w, h);
    out.surfaceRadius = vesk::surfaceRadius(m, in.floating, in.expandedStyle);
    NotchShape shape{length(m.earWidth), length(m.earHeight), out.surfaceRadius, in.floating};
    out.surfaceShape = shape.path(surfaceRect);

    QTransform layer = topScale(surfaceRect, finiteOrZero(m.scale), finiteOrZero(m.scale));
    layer = layer * QTransform::fromTranslate(finiteOrZero(in.swipeNudge), 0);
    const double absorb = finiteOrZero(in.absorb);
    layer = layer * topScale(surfaceRect, 1 + 0.045 * absorb, 1 - 0.05 * absorb);
    const double s = finiteOrZero(in.swipeStretch);
    layer = layer * topScale(surfaceRect, 1 + 0.05 * s, 1 + 0.16 * s);
    const double p = finiteOrZero(in.pluckStretch);
    layer = layer * topScale(surfaceRect, 1 - 0.06 * p, 1 + 0.45 * p);
    out.surface.rect = surfaceRect;
    out.surface.local = layer;
    out.surface.transform = layer * out.canvas;
    // The frame reader sits outside the layer's own scales: the reported island follows the
    // metrics (hover growth included) but not the press or the rubber bands.
    out.islandFrame = out.canvas.mapRect(surfaceRect);

    // Content: laid out for the size the surface is heading to, never under the ears.
    const VeskSurfaceMetrics& t = in.targetMetrics;
    const double tw = length(t.width);
    const double th = length(t.height);
    const double inset = in.restingContent ? 0 : std::min(length(t.earWidth), tw / 2);
    out.contentRect = QRectF(cx - tw / 2 + inset, top, tw - 2 * inset, th);

    if (in.alertPillSize) {
        const double pw = length(in.alertPillSize->width());
        const double ph = length(in.alertPillSize->height());
        out.alertPillRect = QRectF(cx - pw / 2, top, pw, ph);
        out.pillRect = out.surface.transform.mapRect(*out.alertPillRect);
    }

    if (in.pill) {
        const double pw = length(in.pill->size.width());
        const double ph = length(in.pill->size.height());
        out.pill = compose(QRectF(cx - pw / 2, top, pw, ph), in.pill->effects, out.canvas);
        out.pillRect = out.pill->frame();
    }
    for (const auto& leaving : in.leavingPills) {
        const double pw = length(leaving.size.width());
        const double ph = length(leaving.size.height());
        out.leavingPills.push_back(compose(QRectF(cx - pw / 2, top, pw, ph), leaving.effects, out.canvas));
    }

    if (in.neck) {
        const double nw = length(in.neck->size.width());
        const double nh = length(in.neck->size.height());
        LayerGeometry g;
        g.rect = QRectF(cx - nw / 2, top + notchHeight - 4, nw, nh);
        g.transform = out.canvas;
        g.opacity = clamp01(in.neck->opacity);
        out.neck = g;
    }

    out.islandRect = out.islandFrame;
    if (in.bubble) {
        // The bubble's left edge lies 6 pt right of the island's body (ears not counted).
        const double inner = (w - 2 * length(m.earWidth)) / 2 + 6;
        const double d = in.bubble->echo ? notchHeight : h;
        const QRectF rect(cx - d / 2, top, d, d);
        std::vector<LayerEffect> effects;
        if (!in.bubble->echo)
            effects.push_back(BubbleDrag{in.bubble->pull}.effect());
        LayerEffect offset;
        offset.dx = inner + d / 2;
        effects.push_back(offset);
        effects.push_back(BubbleSplit{in.bubble->splitProgress, d + 6}.effect());
        out.bubble = compose(rect, effects, out.canvas);
        out.islandRect = unite(out.islandRect, out.bubble->frame());
    }
    return out;
}

} // namespace vesk
