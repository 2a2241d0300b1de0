#pragma once

#include "vesk/island/model/VeskSurfaceMetrics.h"
#include "vesk/island/motion/AnimationEngine.h" // finiteOrZero

#include <QPainterPath>
#include <QRectF>

#include <functional>
#include <memory>

// The outline shapes of the island and its satellites. A shape is a value that answers a path for a
// rectangle, in the rectangle's own coordinates with y growing downward (minY is the top edge).
namespace vesk {

// Adds, from the path's current point P0, the arc of radius r tangent to the line P0→p1 and to the
// line p1→p2 (with the straight piece leading to it). A radius of 0 or collinear points add a line
// to p1. This is the "arc to a point with tangents" of common 2-D path APIs.
void addTangentArc(QPainterPath& path, QPointF p1, QPointF p2, double radius);

// A rounded rectangle whose corners blend into the sides with continuous curvature (a squircle
// corner reaching about 1.53 r along each side). Where such a corner does not fit, the circular
// corner of radius r is used instead, so a radius of half the short side still gives a capsule.
// The radius is clamped to 0 … half the short side.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

// The island outline: a body with rounded bottom corners whose top corners flare out into concave
// ears reaching to the full width of the frame; or, floating, a continuous rounded rectangle.
struct NotchShape {
    double earWidth = 0;
    double earHeight = 0;
    double bottomRadius = 0;
    bool floating = false;

    QPainterPath path(const QRectF& rect) const;
    // The three numbers interpolate together; `floating` is not animated and takes the target's
    // value at once.
    NotchShape interpolated(const NotchShape& to, double t) const;

    bool operator==(const NotchShape&) const = default;
};

// A rounded rectangle with continuous corners; insetting reduces the radius by the same amount.
struct RoundedRectShape {
    double radius = 0;
    QPainterPath path(const QRectF& rect) const { return continuousRoundedRect(rect, radius); }
    QPainterPath insetPath(const QRectF& rect, double amount) const;
    bool operator==(const RoundedRectShape&) const = default;
};

// A capsule: the short side fully rounded.
struct CapsuleShape {
    QPainterPath path(const QRectF& rect) const;
    QPainterPath insetPath(const QRectF& rect, double amount) const;
    bool operator==(const CapsuleShape&) const = default;
};

// A circle (ellipse) filling the rectangle.
struct CircleShape {
    QPainterPath path(const QRectF& rect) const;
    QPainterPath insetPath(const QRectF& rect, double amount) const;
    bool operator==(const CircleShape&) const = default;
};

// Any base shape with its top edge pushed `raise` points above its frame; the bottom edge stays.
// It does not interpolate the base's numbers: a change under it takes effect at once.
template <class Base>
struct RaisedShape {
    Base base;
    double raise = 0;
    QPainterPath path(const QRectF& rect) const
    {
        const double r = finiteOrZero(raise);
        return base.path(QRectF(rect.x(), rect.y() - r, rect.width(), rect.height() + r));
    }
};

// A type-erased shape for views that take "any shape". Inset paths are used for strokes that must
// stay inside the outline; shapes without their own inset shrink the rectangle.
class AnyShape {
public:
    AnyShape() : AnyShape(RoundedRectShape{}) {}
    template <class S>
    AnyShape(S shape) // NOLINT(google-explicit-constructor): shapes convert like values
        : m_impl(std::make_shared<Model<S>>(std::move(shape)))
    {
    }

    QPainterPath path(const QRectF& rect) const { return m_impl->path(rect); }
    QPainterPath insetPath(const QRectF& rect, double amount) const { return m_impl->insetPath(rect, amount); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual QPainterPath path(const QRectF&) const = 0;
        virtual QPainterPath insetPath(const QRectF&, double) const = 0;
    };
    template <class S>
    struct Model final : Concept {
        explicit Model(S s) : shape(std::move(s)) {}
        QPainterPath path(const QRectF& r) const override { return shape.path(r); }
        QPainterPath insetPath(const QRectF& r, double a) const override
        {
            if constexpr (requires { shape.insetPath(r, a); })
                return shape.insetPath(r, a);
            else
                return shape.path(r.adjusted(a, a, -a, -a));
        }
        S shape;
    };
    std::shared_ptr<const Concept> m_impl;
};

} // namespace vesk
