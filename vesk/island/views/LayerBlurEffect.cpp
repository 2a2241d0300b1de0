#include "vesk/island/views/LayerBlurEffect.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/motion/BlurScaleFade.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

constexpr double smallestRadius = 0.5;
// These layers were blurred by Qt's own effect, whose edges spread about a quarter further than
// BlurScaleFade::blurred() for the same radius; the same spread keeps their look.
constexpr double spreadOfQtBlur = 1.25;

} // namespace

LayerBlurEffect::LayerBlurEffect(QObject* parent) : QGraphicsEffect(parent)
{
    setEnabled(false);
}

void LayerBlurEffect::setBlurRadius(double radius)
{
    const double r = finiteNonNegative(radius);
    setEnabled(r >= smallestRadius);
    if (r == m_radius)
        return;
    m_radius = r;
    updateBoundingRect();
    update();
}

QRectF LayerBlurEffect::boundingRectFor(const QRectF& rect) const
{
    // How far the blur spreads an edge, with a point to spare.
    const double pad = std::ceil(1.5 * spreadOfQtBlur * m_radius) + 1;
    return rect.adjusted(-pad, -pad, pad, pad);
}

void LayerBlurEffect::draw(QPainter* painter)
{
    if (m_radius < smallestRadius) {
        drawSource(painter);
        return;
    }
    // The scale from the item's points to the painter's device, as a single factor.
    const double scale = std::sqrt(std::abs(painter->worldTransform().determinant()));
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    const QImage blurred =
        BlurScaleFade::blurred(source.toImage(), spreadOfQtBlur * m_radius * scale * source.devicePixelRatio());
    painter->save();
    painter->setWorldTransform(QTransform());
    // In bands: a layer as tall as the island is a fill of many spans, which Qt hands to its pool.
    GlassDrawing::drawPixels(*painter, offset, blurred);
    painter->restore();
}

} // namespace vesk
