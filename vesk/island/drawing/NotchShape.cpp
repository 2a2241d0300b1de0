/*
 * Turns rectangles and radii into closed outlines for the island and the simpler shapes around it.
 * Incoming rectangles are first cleaned of negative sizes, then radii are limited to what fits,
 * and only then are curves added. The docked island outline joins cubic ears to tangent arcs at
 * the bottom, while its floating form and the rounded rectangle share the continuous-corner
 * builder.
 */
#include "vesk/island/drawing/NotchShape.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

namespace {

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// Angle of `p` around `c` in Qt's arc convention: degrees, 0 at three o'clock, counter-clockwise on
// screen (y grows downward, hence the negated y).
double qtAngle(QPointF c, QPointF p)
{
    return std::atan2(-(p.y() - c.y()), p.x() - c.x()) * 180.0 / std::numbers::pi;
}

// The squircle corner constants: how far the corner reaches along each side, and its control points,
// as multiples of the radius.
constexpr double kReach = 1.52866483;

// Runs clockwise from the top edge with three cubics to a corner. The caller must make sure that
// the reach `k` is at most half of each side; beyond that the straight pieces would run backwards
// and the outline would cross itself.
void addContinuousRoundedRect(QPainterPath& p, const QRectF& r, double radius)
{
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    const double c = radius;
    const double a = 1.08849323 * c, b = 0.86840689 * c, d = 0.63149399 * c, e = 0.07491100 * c,
                 f = 0.37282392 * c, g = 0.16905899 * c, k = kReach * c;
    p.moveTo(x0 + k, y0);
    p.lineTo(x1 - k, y0);
    p.cubicTo(x1 - a, y0, x1 - b, y0, x1 - d, y0 + e);
    p.cubicTo(x1 - f, y0 + g, x1 - g, y0 + f, x1 - e, y0 + d);
    p.cubicTo(x1, y0 + b, x1, y0 + a, x1, y0 + k);
    p.lineTo(x1, y1 - k);
    p.cubicTo(x1, y1 - a, x1, y1 - b, x1 - e, y1 - d);
    p.cubicTo(x1 - g, y1 - f, x1 - f, y1 - g, x1 - d, y1 - e);
    p.cubicTo(x1 - b, y1, x1 - a, y1, x1 - k, y1);
    p.lineTo(x0 + k, y1);
    p.cubicTo(x0 + a, y1, x0 + b, y1, x0 + d, y1 - e);
    p.cubicTo(x0 + f, y1 - g, x0 + g, y1 - f, x0 + e, y1 - d);
    p.cubicTo(x0, y1 - b, x0, y1 - a, x0, y1 - k);
    p.lineTo(x0, y0 + k);
    p.cubicTo(x0, y0 + a, x0, y0 + b, x0 + e, y0 + d);
    p.cubicTo(x0 + g, y0 + f, x0 + f, y0 + g, x0 + d, y0 + e);
    p.cubicTo(x0 + b, y0, x0 + a, y0, x0 + k, y0);
    p.closeSubpath();
}

// Insetting by more than half a side gives a negative size; it becomes 0 here, so the shape
// collapses instead of turning inside out.
QRectF sane(const QRectF& r)
{
    return QRectF(finiteOrZero(r.x()), finiteOrZero(r.y()), std::max(0.0, finiteOrZero(r.width())),
                  std::max(0.0, finiteOrZero(r.height())));
}

} // namespace

void addTangentArc(QPainterPath& path, QPointF p1, QPointF p2, double radius)
{
    const QPointF p0 = path.currentPosition();
    const QPointF v1 = p0 - p1, v2 = p2 - p1;
    const double l1 = length(v1), l2 = length(v2);
    radius = finiteOrZero(radius);
    if (radius <= 0 || l1 <= 0 || l2 <= 0) {
        path.lineTo(p1);
        return;
    }
    const QPointF u1 = v1 / l1, u2 = v2 / l2;
    const double cosTheta = std::clamp(u1.x() * u2.x() + u1.y() * u2.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    // Here the tangent of the half angle is 0 or the bisector has no length, so the divisions
    // below would break down.
    if (theta < 1e-9 || std::numbers::pi - theta < 1e-9) { // the three points are on one line
        path.lineTo(p1);
        return;
    }
    // Distance from the corner to both tangent points; at a right angle it equals the radius. It
    // is not limited to the length of the legs, so the caller has to pass a radius that fits.
    const double reach = radius / std::tan(theta / 2);
    const QPointF t1 = p1 + u1 * reach, t2 = p1 + u2 * reach;
    const QPointF bisector = (u1 + u2) / length(u1 + u2);
    const QPointF centre = p1 + bisector * (radius / std::sin(theta / 2));
    path.lineTo(t1);
    const double start = qtAngle(centre, t1);
    double sweep = qtAngle(centre, t2) - start;
    // Takes the short way round. In the island's bottom-left corner the arc starts at -90 and ends
    // at three quarters of the way round, which atan2 may report as 180 or -180; a difference of
    // 270 becomes -90 here, and without this the arc would loop the wrong way.
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start, sweep);
}

QPainterPath continuousRoundedRect(const QRectF& rect, double radius)
{
    const QRectF r = sane(rect);
    const double half = std::min(r.width(), r.height()) / 2;
    const double c = std::clamp(finiteOrZero(radius), 0.0, half);
    QPainterPath p;
    if (c <= 0) {
        p.addRect(r);
    } else if (c * kReach <= half) {
        // With a short side of 24, half is 12: a radius of 7 reaches 10.7 and fits, while 8 would
        // reach 12.2 and takes the circular branch below.
        addContinuousRoundedRect(p, r, c);
    } else {
        p.addRoundedRect(r, c, c);
    }
    return p;
}

QPainterPath NotchShape::path(const QRectF& rect) const
{
    const QRectF R = sane(rect);
    const double ew = std::max(0.0, finiteOrZero(earWidth));
    const double eh = finiteOrZero(earHeight);
    const double br = finiteOrZero(bottomRadius);

    if (floating) {
        // The ear width is left out on both sides here too, so the body keeps its horizontal place
        // when `floating` switches.
        const QRectF body(R.x() + ew, R.y(), std::max(0.0, R.width() - 2 * ew), R.height());
        const double r = std::max(0.0, std::min(body.width() / 2, std::min(body.height() / 2, br)));
        return continuousRoundedRect(body, r);
    }

    const double w = R.width(), h = R.height();
    const double minX = R.left(), maxX = R.right(), minY = R.top(), maxY = R.bottom();
    const double t = (w - 2 * ew) / 2;
    // `t` is half the body width and turns negative when the ears are wider than the frame; the
    // outer max then gives square corners.
    const double r = std::max(0.0, std::min(h / 2, std::min(t, br)));
    // The ears get only the height the bottom corner leaves over. With height 32, bottom radius 20
    // and ear height 30, and enough width, `r` is 16 and `e` is 16, so the ear ends where the arc
    // begins.
    const double e = std::max(0.0, std::min(h - r, eh));
    const double k = 0.42 * ew;

    QPainterPath p;
    p.moveTo(minX, minY);
    p.lineTo(maxX, minY);
    // The first control point lies on the top edge and the second on the body's side, so the ear
    // leaves the top horizontally and runs into the side without a kink.
    p.cubicTo(maxX - k, minY, maxX - ew, minY + 0.45 * e, maxX - ew, minY + e);
    addTangentArc(p, {maxX - ew, maxY}, {minX + ew, maxY}, r);
    addTangentArc(p, {minX + ew, maxY}, {minX + ew, minY + e}, r);
    p.lineTo(minX + ew, minY + e);
    p.cubicTo(minX + ew, minY + 0.45 * e, minX + k, minY, minX, minY);
    p.closeSubpath();
    return p;
}

NotchShape NotchShape::interpolated(const NotchShape& to, double t) const
{
    t = finiteOrZero(t);
    auto mix = [t](double a, double b) { return finiteOrZero(a) + (finiteOrZero(b) - finiteOrZero(a)) * t; };
    // `t` is not clamped, so a value such as 1.1 goes past the target; `path` limits whatever
    // numbers come out.
    return NotchShape{mix(earWidth, to.earWidth), mix(earHeight, to.earHeight),
                      mix(bottomRadius, to.bottomRadius), to.floating};
}

QPainterPath RoundedRectShape::insetPath(const QRectF& rect, double amount) const
{
    // Reducing the radius with the rectangle keeps the rim about evenly wide round the corners:
    // radius 8 inset by 0.3 becomes 7.7.
    return continuousRoundedRect(rect.adjusted(amount, amount, -amount, -amount),
                                 std::max(0.0, finiteOrZero(radius) - amount));
}

QPainterPath CapsuleShape::path(const QRectF& rect) const
{
    const QRectF r = sane(rect);
    QPainterPath p;
    const double c = std::min(r.width(), r.height()) / 2;
    p.addRoundedRect(r, c, c);
    return p;
}

QPainterPath CapsuleShape::insetPath(const QRectF& rect, double amount) const
{
    // The radius is worked out again from the smaller rectangle, so the inset form is a capsule
    // too.
    return path(rect.adjusted(amount, amount, -amount, -amount));
}

QPainterPath CircleShape::path(const QRectF& rect) const
{
    QPainterPath p;
    p.addEllipse(sane(rect));
    return p;
}

QPainterPath CircleShape::insetPath(const QRectF& rect, double amount) const
{
    return path(rect.adjusted(amount, amount, -amount, -amount));
}

} // namespace vesk#include "vesk/island/motion/AnimationEngine.h"

