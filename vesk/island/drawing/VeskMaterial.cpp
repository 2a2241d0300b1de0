#include "vesk/island/drawing/VeskMaterial.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

// Named one by one: a whole-namespace using would leak into the unity batch this file joins.
using GlassDrawing::blurredStroke;
using GlassDrawing::fillEllipticalGlow;
using GlassDrawing::keepInside;
using GlassDrawing::withAlpha;

NotchShape VeskMaterial::shape() const
{
    return NotchShape{metrics.earWidth, metrics.earHeight, metrics.bottomRadius, floating};
}

double VeskMaterial::bandFraction() const
{
    const double H = finiteOrZero(metrics.height);
    return H > 0 ? std::clamp(finiteOrZero(bandHeight) / H, 0.0, 1.0) : 1.0;
}

bool VeskMaterial::drawsFrostedLayer(bool reduceTransparency) const
{
    return !reduceTransparency && finiteOrZero(metrics.glass) > 0;
}

QImage VeskMaterial::frostImage(const QSizeF& size, double dpr) const
{
    static QCache<QString, QImage> cache(8);
    const double w = finiteNonNegative(size.width()), h = finiteNonNegative(size.height());
    const double H = finiteOrZero(metrics.height), B = finiteOrZero(bandHeight);
    const NotchShape n = shape();
    const QString key = QStringLiteral("%1,%2,%3,%4|%5x%6@%7|%8,%9|%10")
                            .arg(n.earWidth)
                            .arg(n.earHeight)
                            .arg(n.bottomRadius)
                            .arg(n.floating)
                            .arg(w)
                            .arg(h)
                            .arg(dpr)
                            .arg(H)
                            .arg(B)
                            .arg(ambient ? ambient->name(QColor::HexArgb) : QStringLiteral("none"));
    if (QImage* hit = cache.object(key))
        return *hit;

    const QRectF r(0, 0, w, h);
    const QPainterPath outline = n.path(r);
    const int pw = std::max(1, int(std::ceil(std::min(w * dpr, 16384.0))));
    const int ph = std::max(1, int(std::ceil(std::min(h * dpr, 16384.0))));
    QImage img(pw, ph, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // b. Darkening from the top down.
        QLinearGradient dark(QPointF(0, 0), QPointF(0, h));
        dark.setColorAt(0, QColor(0, 0, 0));
        dark.setColorAt(0.25, withAlpha(QColor(0, 0, 0), 0.98));
        dark.setColorAt(0.52, withAlpha(QColor(2, 2, 3), 0.81));
        dark.setColorAt(1, withAlpha(QColor(5, 5, 7), 0.53));
        p.fillRect(r, dark);
        // c. The ambient glow rising from just below the bottom edge.
        if (ambient)
            fillEllipticalGlow(p, QRectF(0.5 * w - 0.75 * w, 1.02 * h - 0.62 * h, 1.5 * w, 1.24 * h),
                               withAlpha(*ambient, 0.2), withAlpha(*ambient, 0));
        // d. Bottom sheen over the lower 55 %.
        const double sheenTop = h - 0.55 * h;
        QLinearGradient sheen(QPointF(0, sheenTop), QPointF(0, h));
        sheen.setColorAt(0, withAlpha(Qt::white, 0));
        sheen.setColorAt(0.5, withAlpha(Qt::white, 0.05));
        sheen.setColorAt(1, withAlpha(Qt::white, 0.14));
        p.fillRect(QRectF(0, sheenTop, w, 0.55 * h), sheen);
        // e. Edge light: three strokes centred on the outline, masked out of the top band.
        QImage edge = blurredStroke(outline, r.size(), dpr, withAlpha(Qt::white, 0.1), 36, 18);
        {
            QPainter e(&edge);
            e.setRenderHint(QPainter::Antialiasing);
            e.drawImage(QPointF(0, 0), blurredStroke(outline, r.size(), dpr, withAlpha(Qt::white, 0.45), 3, 2));
            e.drawImage(QPointF(0, 0), blurredStroke(outline, r.size(), dpr, withAlpha(Qt::white, 0.28), 6, 1.6));
            const double beta = bandFraction();
            const double fadeIn = (H <= 0 || B / H >= 1) ? 1.0 : std::min(B / H + 0.22, 1.0);
            QLinearGradient mask(QPointF(0, 0), QPointF(0, h));
            mask.setColorAt(0, Qt::transparent);
            mask.setColorAt(beta, Qt::transparent);
            mask.setColorAt(std::max(beta, fadeIn), Qt::white);
            mask.setColorAt(1, Qt::white);
            e.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            e.fillRect(r, mask);
        }
        p.drawImage(QPointF(0, 0), edge);
    }
    keepInside(img, outline);
    cache.insert(key, new QImage(img));
    return img;
}

void VeskMaterial::paint(QPainter& painter, const QRectF& rect, const GlassContext& context) const
{
    const QRectF r(finiteOrZero(rect.x()), finiteOrZero(rect.y()), finiteNonNegative(rect.width()), finiteNonNegative(rect.height()));
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QPainterPath outline = shape().path(r);
    const double g = std::clamp(finiteOrZero(metrics.glass), 0.0, 1.0);
    const double gPrime = context.reduceTransparency ? 0.0 : g;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // 1. The black fill, fading out as the frosted layer fades in.
    if (1 - gPrime > 0)
        painter.fillPath(outline, withAlpha(QColor(0, 0, 0), 1 - gPrime));
    // 2. The frosted layer.
    if (drawsFrostedLayer(context.reduceTransparency)) {
        const double dpr = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        painter.setOpacity(painter.opacity() * g);
        painter.save();
        painter.setClipPath(outline, Qt::IntersectClip);
        BehindWindowBlur::paint(painter, context, r);
        painter.restore();
        painter.drawImage(r.topLeft(), frostImage(r.size(), dpr));
    }
    painter.restore();
}

} // namespace vesk#include "vesk/island/motion/AnimationEngine.h"

