#pragma once

#include "vesk/island/drawing/NotchShape.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace vesk {

// (widget, rectangle in the widget's coordinates) → the pixels behind it (device pixels with their
// pixel ratio set), or a null image.
using BackdropProvider = std::function<QImage(const QWidget*, const QRectF&)>;

// How a glass or material surface is being drawn.
struct GlassContext {
    // Reduce Transparency in effect (the view's own flag or the shared display option): surfaces
    // turn opaque.
    bool reduceTransparency = false;
    // The widget being painted, so the backdrop behind it can be found; none paints the opaque base.
    const QWidget* widget = nullptr;
    // What can see behind our window (a compositor, a screen grab), handed down by the composition
    // root; none paints the opaque base.
    const BackdropProvider* backdrop = nullptr;

    bool operator==(const GlassContext&) const = default;
};

// The blurred view of what lies behind the panel, from the context's backdrop provider. Without
// one, or when it returns nothing, the surface is drawn on the opaque near-black base instead of a
// blur. It never takes part in hit testing: it is paint only.
class BehindWindowBlur final {
public:
    BehindWindowBlur() = delete;

    // The radius of the under-window blur, in points.
    static constexpr double radius = 24;
    // The base drawn where nothing behind can be seen: sRGB (6, 6, 7).
    static QColor opaqueBase();

    // Paints the blurred backdrop into `rect` (the painter's clip applies). Returns false when no
    // backdrop was available and the opaque base was painted instead.
    static bool paint(QPainter& painter, const GlassContext& context, const QRectF& rect);
};

// The glass plate behind pills, buttons and cards: a frosted imitation of system glass (blurred
// backdrop, sheen, glows, rim light and a soft shadow) in a given shape with an optional ambient
// tint. Under Reduce Transparency its base is opaque near-black while the rest stays.
struct VeskGlass {
    AnyShape shape = CapsuleShape{};
    std::optional<QColor> ambient;

    // Paints the plate filling `rect`; its shadow spreads outside by shadowMargins().
    void paint(QPainter& painter, const QRectF& rect, const GlassContext& context = {}) const;

    // How far the drop shadow (black 0.18, radius 9, offset 0, 6) reaches beyond the plate.
    static QMarginsF shadowMargins();

    // The layers above the base (sheen, glows, glints, rim, edge overlay) rendered into an image of
    // `size` at `devicePixelRatio`, clipped to the shape. Cached: repeated paints reuse it.
    QImage overlayImage(const QSizeF& size, double devicePixelRatio) const;
};

// Helpers shared by the glass and material drawings.
namespace GlassDrawing {

// `path` filled with `color` and blurred by `blurRadius` points (edges blur out into transparency),
// in an image of `size` at `dpr`. An outline with long straight sides is drawn and blurred with
// them shortened and stretched back (StretchedOutline): its cost goes with its corners, not its area.
QImage blurredFill(const QPainterPath& path, const QSizeF& size, double dpr, const QColor& color, double blurRadius);
// The area a pen of `width` covers along `path` (flat caps, mitred joins), to fill.
QPainterPath strokeOutline(const QPainterPath& path, double width);
// `path` stroked with `color` and `width`, blurred by `blurRadius` points (edges blur out into
// transparency), in an image of `size` at `dpr`; the painter's transform is not involved.
QImage blurredStroke(const QPainterPath& path, const QSizeF& size, double dpr, const QColor& color, double width,
                     double blurRadius, QPointF offset = {});

// An elliptical gradient from `inner` at the centre to `outer` at the edge of `frame` (the
// ellipse inscribed in it), filled over `frame`.
void fillEllipticalGlow(QPainter& painter, const QRectF& frame, const QColor& inner, const QColor& outer);

// A soft shadow of `path`: black at `opacity`, blurred by `radius`, offset by `offset`; drawn with
// the painter's current transform.
void paintShadow(QPainter& painter, const QPainterPath& path, double opacity, double radius, QPointF offset);
// The same shadow as an image at `dpr` to draw at `origin` (plus the offset); null for an empty path
// or no opacity. Items that repaint small parts often keep it rather than looking it up each time.
struct Shadow {
    QImage image;
    QPointF origin;
};
Shadow shadow(const QPainterPath& path, double opacity, double radius, double dpr);

// Device pixels per point where `painter` draws: its device's pixel ratio times the scale of its
// transform (the floating island is drawn scaled down), in steps of 1/64. Images drawn for the
// painter at this ratio cover its pixels one to one, without more pixels than it shows.
double deviceScale(const QPainter& painter);

// Qt's painter takes a pixel ratio under 1 as 1, both drawing into an image and drawing one:
// matchPixels() scales a painter on `image` by hand, drawPixels() draws `image` at its size in points.
void matchPixels(QPainter& painter, const QImage& image);
void drawPixels(QPainter& painter, const QPointF& at, const QImage& image);

// Calls `draw` once per band of `deviceRows` rows of `bounds`, each band clipped to its rows. Qt's
// raster engine hands any fill of more than about a hundred spans to its worker threads and waits
// for them; for the island's layers, drawn anew on every frame of an opening, waking them costs
// more than the fill. An image's row is one span; a row through an antialiased edge or clip is one
// more for each edge pixel, so shapes and clipped drawings take `edgeBandRows`. Every pixel comes
// out as in one fill.
inline constexpr int edgeBandRows = 12;
template <class Draw>
void inBands(QPainter& painter, const QRectF& bounds, Draw&& draw, int deviceRows = 48);

// Clears everything of `image` (in its own point coordinates) that lies outside `path`.
void keepInside(QImage& image, const QPainterPath& path);

// `color` at `alpha` times its own alpha.
QColor withAlpha(const QColor& color, double alpha);

template <class Draw>
void inBands(QPainter& painter, const QRectF& bounds, Draw&& draw, int deviceRows)
{
    const QTransform world = painter.worldTransform();
    // The device transform holds what a painter adds after the world transform too: a widget
    // drawn through a scaled painter has an identity world transform and the scale beside it.
    const QTransform device = painter.deviceTransform();
    // Whole device pixels, so the bands meet without a seam.
    QRect area = device.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (painter.hasClipping())
        area &= device.mapRect(painter.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    const int rows = std::max(4, deviceRows);
    if (area.isEmpty())
        return;
    bool invertible = false;
    // The world transform that puts a rectangle at device pixels.
    const QTransform atDevicePixels = (world.inverted(&invertible) * device).inverted();
    if (area.height() <= rows || !invertible || !device.isInvertible()) {
        draw();
        return;
    }
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        painter.save();
        painter.setWorldTransform(atDevicePixels);
        painter.setClipRect(QRect(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y)), Qt::IntersectClip);
        painter.setWorldTransform(world);
        draw();
        painter.restore();
    }
}

} // namespace GlassDrawing

} // namespace vesk
