/*
 * Paints a card in two passes around its content, the fill before it and the rim after it. Both
 * passes take their colours from one helper that fades white down the shape's bounding box, and
 * both restore the painter, so neither the clip nor the pen leaks into later drawing.
 */
#include "vesk/island/drawing/GlassTile.h"

#include <QLinearGradient>
#include <QPainter>

namespace vesk {

namespace {

QLinearGradient vertical(const QRectF& bounds, double topAlpha, double bottomAlpha)
{
    // The end points are in the shape's own coordinates, so the two alphas fall exactly on its top
    // and bottom edges wherever the card lies.
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    QColor top(Qt::white), bottom(Qt::white);
    top.setAlphaF(float(topAlpha));
    bottom.setAlphaF(float(bottomAlpha));
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

} // namespace

void GlassTile::paintBackground(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, vertical(shape.boundingRect(), 0.10, 0.055));
    painter.restore();
}

void GlassTile::paintBorder(QPainter& painter) const
{
    constexpr double lineWidth = 0.6;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke border: twice the width, clipped to the shape, so the rim stays within it.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(vertical(shape.boundingRect(), 0.30, 0.08)), lineWidth * 2));
    painter.drawPath(shape);
    painter.restore();
}

} // namespace vesk
