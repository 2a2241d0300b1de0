/*
 * Turns a surface's base outline into the numbers it is drawn from. make() cleans the base, adds
 * hover growth, then picks highlight and shadow by style, with hover and press as plain on/off
 * states. animated() calls make() for the four combinations of those states, mixes along hover and
 * then along press, and finally limits what an overshooting spring could push out of range.
 */
#include "vesk/island/model/VeskSurfaceMetrics.h"

#include "vesk/island/motion/AnimationEngine.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Named apart from the layout's own helper: both files can share a unity batch.
double metricLength(double v) { return std::max(0.0, finiteOrZero(v)); }

// Width and height are cleaned first because the ear height and the radius are limited by the
// cleaned values. A radius of 40 on a body 200 wide and 32 high becomes min(40, 100, 32) = 32.
SurfaceBase drawable(const SurfaceBase& b)
{
    SurfaceBase s = b;
    s.width = metricLength(b.width);
    s.height = metricLength(b.height);
    s.earWidth = metricLength(b.earWidth);
    s.earHeight = std::min(metricLength(b.earHeight), s.height);
    s.bottomRadius = std::min({metricLength(b.bottomRadius), s.width / 2, s.height});
    return s;
}

// A press swaps in the second radius and y but keeps the opacity.
struct Shadow {
    double opacity, radius, y, pressedRadius, pressedY;
};

} // namespace

QString toString(SurfaceBase::Style style)
{
    switch (style) {
    case SurfaceBase::Style::resting: return QStringLiteral("resting");
    case SurfaceBase::Style::compact: return QStringLiteral("compact");
    case SurfaceBase::Style::expanded: return QStringLiteral("expanded");
    }
    return {};
}

VeskSurfaceMetrics VeskSurfaceMetrics::make(const SurfaceBase& raw, bool hovering, bool pressed)
{
    const SurfaceBase b = drawable(raw);
    const bool expanded = b.style == SurfaceBase::Style::expanded;

    VeskSurfaceMetrics m;
    // An ear sits on each side: a body of 185 with ears of 6 is 197 wide, or 205 when hovered.
    m.width = b.width + 2 * b.earWidth;
    m.height = b.height;
    m.bottomRadius = b.bottomRadius;
    m.earWidth = b.earWidth;
    m.earHeight = b.earHeight;
    m.translucency = 0;
    m.glass = expanded ? 1 : 0;

    // The growth keeps the radius within its limits: it gains 1.5 while half the width gains 4 and
    // the height 3.
    if (hovering && !expanded) {
        m.width += 8;
        m.height += 3;
        m.bottomRadius += 1.5;
    }

    double highlight = 0;
    Shadow shadow{};
    switch (b.style) {
    case SurfaceBase::Style::resting:
        highlight = hovering ? 0.55 : 0;
        shadow = hovering ? Shadow{0.28, 6, 2, 3, 1} : Shadow{0, 0, 0, 2, 1};
        break;
    case SurfaceBase::Style::compact:
        highlight = hovering ? 0.55 : 0.25;
        shadow = hovering ? Shadow{0.28, 6, 2, 3, 1} : Shadow{0.2, 6, 2, 3, 1};
        break;
    case SurfaceBase::Style::expanded:
        highlight = hovering ? 0.85 : 0.7;
        shadow = Shadow{0.3, 18, 14, 9, 7};
        break;
    }

    m.scale = pressed ? (expanded ? 0.985 : 0.97) : 1.0;
    // The cap matters for a hovered expanded surface, where 0.85 + 0.25 would be 1.1.
    m.highlight = pressed ? std::min(1.0, highlight + 0.25) : highlight;
    m.shadowOpacity = shadow.opacity;
    m.shadowRadius = pressed ? shadow.pressedRadius : shadow.radius;
    m.shadowY = pressed ? shadow.pressedY : shadow.y;
    return m;
}

VeskSurfaceMetrics VeskSurfaceMetrics::mix(const VeskSurfaceMetrics& a, const VeskSurfaceMetrics& b, double t)
{
    t = finiteOrZero(t);
    auto m = [t](double x, double y) { return x + (y - x) * t; };
    // Filled by position, so the order must match the member order in the struct. A member added
    // there but not here would silently get its default.
    return {m(a.width, b.width),
            m(a.height, b.height),
            m(a.bottomRadius, b.bottomRadius),
            m(a.earWidth, b.earWidth),
            m(a.earHeight, b.earHeight),
            m(a.scale, b.scale),
            m(a.translucency, b.translucency),
            m(a.highlight, b.highlight),
            m(a.glass, b.glass),
            m(a.shadowOpacity, b.shadowOpacity),
            m(a.shadowRadius, b.shadowRadius),
            m(a.shadowY, b.shadowY)};
}

VeskSurfaceMetrics VeskSurfaceMetrics::animated(const SurfaceBase& base, double hoverProgress, double pressProgress)
{
    // A resting body of 185 at hover progress 0.5 lies halfway between 185 and 193, so it is 189
    // wide.
    const auto unpressed = mix(make(base, false, false), make(base, true, false), hoverProgress);
    const auto pressed = mix(make(base, false, true), make(base, true, true), hoverProgress);
    auto m = mix(unpressed, pressed, pressProgress);
    // A spring's overshoot must not make lengths or opacities impossible.
    m.width = std::max(0.0, m.width);
    m.height = std::max(0.0, m.height);
    // Width and height have to be limited before this line: std::clamp is undefined when its upper
    // bound is below the lower one, which a negative length would cause.
    m.bottomRadius = std::clamp(m.bottomRadius, 0.0, std::min(m.width / 2, m.height));
    m.highlight = std::clamp(m.highlight, 0.0, 1.0);
    m.shadowOpacity = std::clamp(m.shadowOpacity, 0.0, 1.0);
    m.shadowRadius = std::max(0.0, m.shadowRadius);
    return m;
}

} // namespace vesk
