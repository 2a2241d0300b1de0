/*
 * Paints the widget's picture through the current layer's transform and opacity, and turns itself
 * off while the layer equals the default one.
 */
#include "vesk/island/views/LayerGraphicsEffect.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

LayerGraphicsEffect::LayerGraphicsEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
    setEnabled(false);
}

void LayerGraphicsEffect::setLayer(const LayerEffect& layer)
{
    if (layer == m_layer)
        return;
    m_layer = layer;
    // At rest the widget draws straight, without the detour through a picture.
    setEnabled(!(layer == LayerEffect{}));
    // The bounds follow the layer, so Qt has to learn of them along with the repaint.
    updateBoundingRect();
    update();
}

QRectF LayerGraphicsEffect::boundingRectFor(const QRectF& rect) const
{
    // Joined with the plain rectangle, so a shrunken or shifted layer still covers the widget's
    // own area.
    return m_layer.transform(rect).mapRect(rect) | rect;
}

void LayerGraphicsEffect::draw(QPainter* painter)
{
    const double opacity = std::clamp(finiteOrZero(m_layer.opacity), 0.0, 1.0);
    if (opacity <= 0)
        return;
    QPoint offset;
    // The source as drawn untransformed, in the widget's own coordinates.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied, so a fade already on the painter is kept: 0.5 over 0.5 gives 0.25.
    painter->setOpacity(painter->opacity() * opacity);
    painter->setTransform(m_layer.transform(bounds), true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace vesk
