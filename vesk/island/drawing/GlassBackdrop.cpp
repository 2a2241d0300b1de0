/*
 * Builds a circular glass shape and paints a faint white fill and an edge that fades from top to
 * bottom, both following the same path and leaving the painter's state as it was.
 */
#include "vesk/island/drawing/GlassBackdrop.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace vesk {

GlassBackdrop GlassBackdrop::circle(const QRectF& bounds)
{
    // The shorter side is the diameter: bounds of 100 × 40 at the origin give a circle of 40
    // starting at x = 30.
    const double d = std::min(bounds.width(), bounds.height());
    QPainterPath path;
    path.addEllipse(QRectF(bounds.center().x() - d / 2, bounds.center().y() - d / 2, d, d));
    return {path};
}

void GlassBackdrop::paintBackground(QPainter& painter) const
{
    QColor fill(Qt::white);
    fill.setAlphaF(0.09f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill);
    painter.restore();
}

void GlassBackdrop::paintBorder(QPainter& painter) const
{
    constexpr double lineWidth = 0.6;
    const QRectF bounds = shape.boundingRect();
    // Spans the shape's bounding rectangle, so the edge runs through the full fade whatever the
    // height.
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    QColor top(Qt::white), bottom(Qt::white);
    top.setAlphaF(0.30f);
    bottom.setAlphaF(0.08f);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Twice the width, clipped to the shape: an inner stroke.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    QPen pen(QBrush(gradient), lineWidth * 2);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace vesk
