#pragma once

#include <QString>

namespace vesk {

// The outline of an island surface before hover and press, in points.
struct SurfaceBase {
    enum class Style { resting, compact, expanded };

    double width = 0;        // body width; the ears are added outside it
    double height = 0;       // from the top edge of the screen
    double bottomRadius = 0; // the two lower corners
    double earWidth = 0;     // each flared top ear
    double earHeight = 0;
    Style style = Style::resting;

    bool operator==(const SurfaceBase&) const = default;
};

QString toString(SurfaceBase::Style style);

// What an island surface is drawn from: the base with hover growth, press scale, highlight, glass
// fraction and shadow added by one fixed table.
struct VeskSurfaceMetrics {
    double width = 0; // including both ears
    double height = 0;
    double bottomRadius = 0;
    double earWidth = 0;
    double earHeight = 0;
    double scale = 1;
    double translucency = 0;
    double highlight = 0;
    double glass = 0;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double shadowY = 0;

    bool operator==(const VeskSurfaceMetrics&) const = default;

    // Pure. The base is made drawable first: NaN, infinite and negative lengths count as 0, the
    // bottom radius is at most half the body's width and at most its height, and the ears are at
    // most as tall as the body.
    static VeskSurfaceMetrics make(const SurfaceBase& base, bool hovering, bool pressed);

    // Member-wise mix: t = 0 gives `a`, 1 gives `b` (springs may overshoot past 1).
    static VeskSurfaceMetrics mix(const VeskSurfaceMetrics& a, const VeskSurfaceMetrics& b, double t);

    // The metrics part of the way between the four corner states, for animated hover and press
    // (`hoverProgress` and `pressProgress` from 0 to 1, as the island model animates them).
    static VeskSurfaceMetrics animated(const SurfaceBase& base, double hoverProgress, double pressProgress);
};

} // namespace vesk
