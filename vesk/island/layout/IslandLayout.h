#pragma once

#include "vesk/island/model/VeskSurfaceMetrics.h"
#include "vesk/island/motion/ViewModifiers.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>
#include <vector>

// Where every layer of the island's canvas goes. One pure function turns the presented state (the
// surface metrics, the rubber-band offsets, the pill pose, the bubble, the canvas effects, all as
// the animations present them at this frame) into rectangles, shapes and transforms in the canvas
// space "island-canvas" (the panel's coordinates: origin top left, y down). The painter draws
// exactly these, the reported frames come from them and hit testing uses the same ones.
namespace vesk {

struct IslandLayoutInput {
    QSizeF canvas{760, 500};
    double notchHeight = 0; // height of the geometry's notch rectangle
    bool floating = false;  // the floating island (scaled to 80 % under a 10 pt top padding)

    // Canvas effects, as presented: quiet collapse 0 (normal) … 1 (collapsed to 15 %, invisible)
    // and arrival 1 (arrived) … 0 (60 %, invisible); the model's horizontal nudge.
    double quietCollapse = 0;
    double arrival = 1;
    double horizontalNudge = 0;

    // The island surface: presented metrics (shape) and the metrics the content is laid out for.
    VeskSurfaceMetrics metrics;
    VeskSurfaceMetrics targetMetrics;
    bool expandedStyle = false; // the island base is expanded (keeps its radius when floating)
    bool restingContent = false; // the resting surface's content has no ear padding
    double swipeNudge = 0;
    double absorb = 0;
    double swipeStretch = 0;
    double pluckStretch = 0;

    // The alert pill inside the floating island: its own size (centred, top-aligned).
    std::optional<QSizeF> alertPillSize;

    // The detached pill: its size and, from inner to outer, the effects posing it (shake, fade,
    // beat pose, transition).
    struct Pill {
        QSizeF size;
        std::vector<LayerEffect> effects;
    };
    std::optional<Pill> pill;
    // Pills still leaving after a newer one took their place (they report no frame).
    std::vector<Pill> leavingPills;

    // The neck: the presented frame size and opacity.
    struct Neck {
        QSizeF size;
        double opacity = 1;
    };
    std::optional<Neck> neck;

    // The bubble beside the island: the echo (diameter = notch height) or the split bubble
    // (diameter = the island's height), with its split progress and, for the split bubble, the pull.
    struct Bubble {
        bool echo = false;
        double splitProgress = 1;
        double pull = 0;
    };
    std::optional<Bubble> bubble;
};

// One laid-out layer: its rectangle before effects (in canvas coordinates, before the canvas
// transform), the layer's own transform (`local`), the transform that maps the rectangle to where
// it is drawn in the canvas (`local` then the canvas), opacity and blur.
struct LayerGeometry {
    QRectF rect;
    QTransform local;
    QTransform transform;
    double opacity = 1;
    double blur = 0;

    // The drawn rectangle's bounding box in the canvas.
    QRectF frame() const { return transform.mapRect(rect); }
};

struct IslandLayout {
    // The canvas modifiers (80 % on the floating island, quiet collapse, arrival, nudge).
    QTransform canvas;
    double canvasOpacity = 1;
    double canvasBlur = 0;
    double topPadding = 0;
    double centreX = 0;

    // The island surface: its laid-out rectangle, outline (the clip and hit shape) and the layer's
    // transform (press scale, swipe nudge, absorb, swipe and pluck stretch, then the canvas).
    LayerGeometry surface;
    QPainterPath surfaceShape;   // in surface.rect's coordinates
    double surfaceRadius = 0;    // the bottom radius the outline is drawn with
    // The rectangle the content is laid out in (target size, ears excluded) and its transform.
    QRectF contentRect;
    // The alert pill inside the island (drawn with the surface's transform).
    std::optional<QRectF> alertPillRect;

    std::optional<LayerGeometry> pill;
    std::vector<LayerGeometry> leavingPills;
    std::optional<LayerGeometry> neck;
    std::optional<LayerGeometry> bubble;

    // The frames the layers report: the island surface (unscaled by its own press and stretch,
    // which are drawn inside its frame) joined with the bubble, and the pill (the detached pill or
    // the alert pill). Null when nothing is there.
    QRectF islandFrame;
    QRectF islandRect;
    QRectF pillRect;

    static IslandLayout compute(const IslandLayoutInput& input);
};

// The bottom radius an island outline is drawn with: a capsule on the floating island unless the
// surface is expanded, else the metrics' radius.
double surfaceRadius(const VeskSurfaceMetrics& metrics, bool floating, bool expandedStyle);

} // namespace vesk
