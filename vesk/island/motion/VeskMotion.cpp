/*
 * Evaluates the timing curves and swaps in the reduced animation when less motion is wanted.
 * curveProgress handles the ends itself and passes the eases to timingCurve, which solves the
 * curve's x for its parameter and then takes y there. The choose() without a flag asks the shared
 * display object, which reads the followed options on each call, so a switch affects later choices
 * and not animations already handed out.
 */
#include "vesk/island/motion/VeskMotion.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The x and y of a cubic Bézier from (0,0) to (1,1) with control points p1, p2 at parameter s.
double bezier(double p1, double p2, double s)
{
    const double u = 1.0 - s;
    return 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s;
}

// Derivative of bezier() with respect to s, the divisor of the Newton step.
double bezierSlope(double p1, double p2, double s)
{
    const double u = 1.0 - s;
    return 3.0 * u * u * p1 + 6.0 * u * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
}

// y at x for the timing curve (x1, y1, x2, y2); Newton steps with a bisection fallback.
double timingCurve(double x1, double y1, double x2, double y2, double x)
{
    // With ease in-out at x = 0.5 the first guess s = 0.5 already gives x = 0.5, so y = 0.5
    // returns at once.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(x1, x2, s) - x;
        if (std::abs(err) < 1e-7)
            return bezier(y1, y2, s);
        const double slope = bezierSlope(x1, x2, s);
        // A flat slope would throw the step far off; ease out, with x1 = 0, has slope 0 at s = 0.
        if (std::abs(slope) < 1e-6)
            break;
        s = std::clamp(s - err / slope, 0.0, 1.0);
    }
    // x(s) never falls while x1 and x2 lie within 0 to 1, so halving the bracket closes in on the
    // root.
    double lo = 0;
    double hi = 1;
    s = x;
    for (int i = 0; i < 40; ++i) {
        const double bx = bezier(x1, x2, s);
        if (std::abs(bx - x) < 1e-7)
            break;
        (bx < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1, y2, s);
}

} // namespace

double curveProgress(Animation::Kind kind, double t)
{
    // The negation sends NaN to 0 as well.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    switch (kind) {
    case Animation::Kind::easeInOut: return timingCurve(0.42, 0, 0.58, 1, t);
    case Animation::Kind::easeIn: return timingCurve(0.42, 0, 1, 1, t);
    case Animation::Kind::easeOut: return timingCurve(0, 0, 0.58, 1, t);
    case Animation::Kind::linear:
    case Animation::Kind::spring: break;
    }
    return t;
}

namespace VeskMotion {

bool AccessibilityDisplay::reduceMotion() const { return m_options && m_options->reduceMotion(); }

bool AccessibilityDisplay::reduceTransparency() const { return m_options && m_options->reduceTransparency(); }

void AccessibilityDisplay::follow(DisplayOptions* options)
{
    // Otherwise the earlier options would keep triggering changed(), and following the same object
    // twice would announce each change twice.
    disconnect(m_connection);
    m_options = options;
    if (options)
        m_connection = connect(options, &DisplayOptions::changed, this, &AccessibilityDisplay::changed);
    emit changed();
}

AccessibilityDisplay& display()
{
    static AccessibilityDisplay instance;
    return instance;
}

Animation choose(const Animation& animation, bool reduceMotion)
{
    // The replacement is whole, so a delay in `animation` is dropped too: tabIn loses its 0.07 s.
    return reduceMotion ? reduced : animation;
}

Animation choose(const Animation& animation)
{
    return choose(animation, display().reduceMotion());
}

} // namespace VeskMotion

} // namespace vesk
