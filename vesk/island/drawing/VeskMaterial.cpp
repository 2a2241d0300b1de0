#include "vesk/island/drawing/VeskMaterial.h"

#include "vesk/island/drawing/StretchedOutline.h"
#include "vesk/island/motion/BlurScaleFade.h"
#include "vesk/island/motion/RecycledImages.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

// Named one by one: a whole-namespace using would leak into the unity batch this file joins.
using GlassDrawing::fillEllipticalGlow;
using GlassDrawing::edgeBandRows;
using GlassDrawing::inBands;
using GlassDrawing::strokeOutline;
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

namespace {

// The darkening from the top down, the ambient glow rising from just below the bottom edge and the
// sheen over the lower 55 %: every stop and frame is a fraction of the surface's width or height, so
// one drawing at a fixed size, scaled to the surface, is the same at every size.
constexpr int frostBodySide = 128;

QImage frostBody(const std::optional<QColor>& ambient)
{
    static QCache<QString, QImage> cache(4);
    const QString key = ambient ? ambient->name(QColor::HexArgb) : QStringLiteral("none");
    if (QImage* hit = cache.object(key))
        return *hit;
    const double w = frostBodySide, h = frostBodySide;
    QImage img(frostBodySide, frostBodySide, QImage::Format_ARGB32_Premultiplied);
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
        p.fillRect(QRectF(0, 0, w, h), dark);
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
    }
    cache.insert(key, new QImage(img));
    return img;
}

// x / 255, rounded, for x up to 255 * 255.
inline uint divideBy255(uint x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Draws `light` over `image` (premultiplied, the same size), each row of the light first taken at
// `rowOpacity(y)`: the light's mask runs down the surface only.
template <class RowOpacity>
void drawLightOver(QImage& image, const QImage& light, RowOpacity rowOpacity)
{
    const int w = std::min(image.width(), light.width()), h = std::min(image.height(), light.height());
    for (int y = 0; y < h; ++y) {
        const uint m = uint(std::lround(std::clamp(rowOpacity(y), 0.0, 1.0) * 255));
        if (m == 0)
            continue;
        const QRgb* src = reinterpret_cast<const QRgb*>(light.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb s = src[x];
            if (!s)
                continue;
            if (m != 255)
                s = qRgba(int(divideBy255(qRed(s) * m)), int(divideBy255(qGreen(s) * m)), int(divideBy255(qBlue(s) * m)),
                          int(divideBy255(qAlpha(s) * m)));
            const uint keep = 255 - uint(qAlpha(s));
            const QRgb d = dst[x];
            dst[x] = qRgba(int(qRed(s) + divideBy255(qRed(d) * keep)), int(qGreen(s) + divideBy255(qGreen(d) * keep)),
                           int(qBlue(s) + divideBy255(qBlue(d) * keep)), int(qAlpha(s) + divideBy255(qAlpha(d) * keep)));
        }
    }
}

} // namespace

QImage VeskMaterial::frostImage(const QSizeF& size, double dpr) const
{
    // The drawing at the current size and the one before: an opening passes through a new size on
    // every frame, and none of them comes back.
    static QCache<QString, QImage> cache(2);
    // Lengths to an eighth of a point: a spring coming to rest moves the island by hundredths of a
    // point for many frames, which the drawing cannot show; those frames share one drawing.
    const auto eighth = [](double v) { return std::round(finiteOrZero(v) * 8) / 8; };
    const double w = eighth(finiteNonNegative(size.width())), h = eighth(finiteNonNegative(size.height()));
    const double H = eighth(metrics.height), B = eighth(bandHeight);
    NotchShape n = shape();
    n.earWidth = eighth(n.earWidth);
    n.earHeight = eighth(n.earHeight);
    n.bottomRadius = eighth(n.bottomRadius);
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
    // e. Edge light: three strokes centred on the outline. They are drawn and blurred with the
    // outline's long sides shortened, then stretched back: blurs cost by area, and the material is
    // drawn anew at every size an opening passes through.
    const StretchedOutline strokes({strokeOutline(outline, 36), strokeOutline(outline, 3), strokeOutline(outline, 6)},
                                   r.size(), dpr, BlurScaleFade::spread(18 * dpr) / dpr);
    const auto stroke = [&](int i, double alpha, double blur) {
        QImage layer = strokes.smallImage();
        {
            QPainter s(&layer);
            GlassDrawing::matchPixels(s, layer);
            s.setRenderHint(QPainter::Antialiasing);
            // One path on a clear layer: the same pixels as drawing over, on this thread.
            s.setCompositionMode(QPainter::CompositionMode_Source);
            s.fillPath(strokes.paths()[i], withAlpha(Qt::white, alpha));
        }
        return BlurScaleFade::blurred(layer, blur * dpr);
    };
    QImage lit = stroke(0, 0.1, 18);
    {
        const QImage thin = stroke(1, 0.45, 2), middle = stroke(2, 0.28, 1.6);
        QPainter e(&lit);
        // The layers share their pixel grid: drawn pixel for pixel, whatever their ratio.
        inBands(e, QRectF(QPointF(0, 0), QSizeF(lit.size()) / std::max(1.0, lit.devicePixelRatio())), [&] {
            e.drawImage(QPointF(0, 0), thin);
            e.drawImage(QPointF(0, 0), middle);
        });
    }

    // b–d under the light, scaled from their one drawing.
    const QSize pixels = strokes.fullPixels();
    QImage img = RecycledImages::transparent(pixels, dpr);
    {
        QPainter p(&img);
        GlassDrawing::matchPixels(p, img);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage body = frostBody(ambient);
        inBands(p, r, [&] { p.drawImage(r, body); });
    }
    // The light masked out of the top band: clear down to β, fading in over the 22 % below it.
    const double beta = H > 0 ? std::clamp(B / H, 0.0, 1.0) : 1.0;
    const double fadeIn = std::max(beta, (H <= 0 || B / H >= 1) ? 1.0 : std::min(B / H + 0.22, 1.0));
    const double rowsPerPoint = dpr * h;
    drawLightOver(img, strokes.stretched(lit), [&](int y) {
        const double t = rowsPerPoint > 0 ? (y + 0.5) / rowsPerPoint : 1.0;
        if (t <= beta)
            return 0.0;
        return t >= fadeIn ? 1.0 : (t - beta) / (fadeIn - beta);
    });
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
    // Drawn in short bands: each row through the outline's curved edges is several spans.
    // 1. The black fill, fading out as the frosted layer fades in.
    if (1 - gPrime > 0)
        inBands(painter, r, [&] { painter.fillPath(outline, withAlpha(QColor(0, 0, 0), 1 - gPrime)); }, edgeBandRows);
    // 2. The frosted layer.
    if (drawsFrostedLayer(context.reduceTransparency)) {
        const double dpr = GlassDrawing::deviceScale(painter);
        const QImage frost = frostImage(r.size(), dpr);
        painter.setOpacity(painter.opacity() * g);
        painter.setClipPath(outline, Qt::IntersectClip);
        inBands(painter, r, [&] { BehindWindowBlur::paint(painter, context, r); }, edgeBandRows);
        GlassDrawing::drawPixels(painter, r.topLeft(), frost);
    }
    painter.restore();
}

} // namespace vesk#include "vesk/island/motion/AnimationEngine.h"

