/*
 * Paints a glass panel in layers: a soft shadow, then the blurred backdrop or a flat dark base
 * clipped to the outline, then an overlay of sheen, glows and rim light. The shadow and the rim
 * strokes share one step, a path filled into an image and blurred, with strokes first turned into
 * filled outlines. Lengths are given in points and multiplied by a device ratio where pixels are
 * needed. Shadows and overlays are kept in static caches keyed by outline, size and ratio, so
 * repainting an unchanged panel reuses them. Those caches take no lock, so calls must stay on one
 * thread.
 */
#include "vesk/island/drawing/VeskGlass.h"

#include "vesk/island/drawing/StretchedOutline.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/BlurScaleFade.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QImage transparentImage(const QSizeF& size, double dpr)
{
    // The upper bound is applied before the cast to int, and a zero size still gives one pixel, so
    // the image can be painted on.
    const int w = std::max(1, int(std::ceil(std::min(finiteNonNegative(size.width()) * dpr, 16384.0))));
    const int h = std::max(1, int(std::ceil(std::min(finiteNonNegative(size.height()) * dpr, 16384.0))));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

// A hash of the path's points to `step` points.
size_t pathHash(const QPainterPath& p, double step = 0.001)
{
    size_t h = size_t(p.elementCount());
    for (int i = 0; i < p.elementCount(); ++i) {
        const auto e = p.elementAt(i);
        // Rounding to whole steps lets nearly equal points hash alike: at a step of 0.125, 10.05
        // and 10.0 both become 80.
        h = h * 1000003u ^ ::qHash(qint64(std::lround(e.x / step)));
        h = h * 1000003u ^ ::qHash(qint64(std::lround(e.y / step))) ^ size_t(e.type);
    }
    return h;
}

QString glassKey(const QPainterPath& shape, const QSizeF& size, double dpr, const std::optional<QColor>& ambient)
{
    return QStringLiteral("%1|%2x%3@%4|%5")
        .arg(pathHash(shape))
        .arg(size.width())
        .arg(size.height())
        .arg(dpr)
        .arg(ambient ? ambient->name(QColor::HexArgb) : QStringLiteral("none"));
}

} // namespace

// MARK: GlassDrawing

namespace GlassDrawing {

QColor withAlpha(const QColor& color, double alpha)
{
    QColor c = color;
    // Multiplies the colour's own alpha instead of replacing it: a colour at 0.5 with `alpha` 0.5
    // ends at 0.25.
    c.setAlphaF(float(std::clamp(color.alphaF() * finiteOrZero(alpha), 0.0, 1.0)));
    return c;
}

QImage blurredFill(const QPainterPath& path, const QSizeF& size, double dpr, const QColor& color, double blurRadius)
{
    const double r = finiteNonNegative(blurRadius);
    const double d = dpr > 0 ? dpr : 1.0;
    // The blur works in pixels, so its spread is computed from r * d and divided by d to return to
    // points.
    const StretchedOutline outline({path}, size, d, BlurScaleFade::spread(r * d) / d);
    QImage img = outline.smallImage();
    {
        // The painter lives in its own block so that it has finished with the image before the
        // blur reads it.
        QPainter p(&img);
        matchPixels(p, img);
        p.setRenderHint(QPainter::Antialiasing);
        // One path on a clear image: the same pixels as drawing over, and Qt fills in this mode on
        // this thread, where drawing over hands a fill of many spans to its pool.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillPath(outline.paths().front(), color);
    }
    return outline.stretched(r > 0 ? BlurScaleFade::blurred(img, r * d) : img);
}

QPainterPath strokeOutline(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker(QPen(Qt::black, finiteNonNegative(width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    return stroker.createStroke(path);
}

QImage blurredStroke(const QPainterPath& path, const QSizeF& size, double dpr, const QColor& color, double width,
                     double blurRadius, QPointF offset)
{
    // The offset moves the stroke but not the image frame, so results with different offsets can
    // all be drawn at the same origin.
    return blurredFill(strokeOutline(path.translated(offset), width), size, dpr, color, blurRadius);
}

double deviceScale(const QPainter& painter)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    // A transform that turns or shears keeps the device's own ratio.
    const double scale = t.type() <= QTransform::TxScale ? std::sqrt(std::abs(t.m11() * t.m22())) : 1.0;
    // Steps of 1/64 keep tiny changes of scale from giving a new ratio each time: 1.1 becomes
    // 70/64, or 1.09375.
    const double s = std::clamp(finiteOr(dpr * scale, 1.0), 1.0 / 8, 8.0);
    return std::max(1.0, std::round(s * 64)) / 64;
}

void matchPixels(QPainter& painter, const QImage& image)
{
    const double ratio = image.devicePixelRatio();
    // QPainter applies an image's ratio by itself only above 1, so a smaller one is scaled here to
    // let callers keep drawing in points.
    if (ratio > 0 && ratio < 1)
        painter.scale(ratio, ratio);
}

void drawPixels(QPainter& painter, const QPointF& at, const QImage& image)
{
    const QRectF target(at, image.deviceIndependentSize());
    // A clip may have curved edges, each row through them several spans.
    inBands(painter, target, [&] {
        // An image with a ratio below 1 has to be enlarged explicitly: 100 pixels at 0.5 fill a
        // target 200 points wide.
        if (image.devicePixelRatio() < 1)
            painter.drawImage(target, image);
        else
            painter.drawImage(at, image);
    }, painter.hasClipping() ? edgeBandRows : 48);
}

void keepInside(QImage& image, const QPainterPath& path)
{
    // Composition modes act only where something is drawn, so the outside is cleared explicitly.
    QPainterPath outside;
    outside.addRect(QRectF(QPointF(-1, -1), image.deviceIndependentSize() + QSizeF(2, 2)));
    outside.addPath(path);
    // With the odd-even rule the area inside both the rectangle and the path counts twice and
    // stays unfilled, so only the outside is cleared. The rectangle reaches one point past the
    // image so that its own edges leave no soft border.
    outside.setFillRule(Qt::OddEvenFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(outside, Qt::black);
}

void fillEllipticalGlow(QPainter& painter, const QRectF& frame, const QColor& inner, const QColor& outer)
{
    // Written as a negated test so that NaN is turned away along with zero and negative sizes.
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return;
    painter.save();
    painter.translate(frame.center());
    // The gradient is a circle of radius 0.5 in a unit square, and this scale stretches it into an
    // ellipse touching the frame's sides. Beyond the ellipse, the corners take `outer`.
    painter.scale(frame.width(), frame.height());
    QRadialGradient g(QPointF(0, 0), 0.5);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawRect(QRectF(-0.5, -0.5, 1, 1));
    painter.restore();
}

Shadow shadow(const QPainterPath& path, double opacity, double radius, double dpr)
{
    const double o = std::clamp(finiteOrZero(opacity), 0.0, 1.0);
    if (o <= 0 || path.isEmpty())
        return {};
    const double r = finiteNonNegative(radius);
    // Room for the blur to fade out on every side: a radius of 9 gives 14 + 2 = 16 points.
    const double pad = std::ceil(r * 1.5) + 2;
    const QRectF bounds = path.boundingRect().adjusted(-pad, -pad, pad, pad);
    dpr = std::clamp(finiteOr(dpr, 1.0), 1.0 / 8, 8.0);
    // The same outline at the same size blurs to the same shadow: keep the last few small ones. A
    // large one (the island's, at every size an opening passes through) is kept by its owner.
    // Outlines within an eighth of a point of each other (a spring coming to rest) share a shadow.
    static QCache<QString, QImage> cache(1 << 20);
    // The path is hashed relative to its bounds, so the same outline elsewhere finds the same
    // image. Only the returned origin depends on position.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6")
                            .arg(pathHash(path.translated(-bounds.topLeft()), 0.125))
                            .arg(std::round(bounds.width() * 8) / 8)
                            .arg(std::round(bounds.height() * 8) / 8)
                            .arg(o)
                            .arg(r)
                            .arg(dpr);
    if (QImage* hit = cache.object(key))
        return {*hit, bounds.topLeft()};
    const QImage img = blurredFill(path.translated(-bounds.topLeft()), bounds.size(), dpr,
                                   QColor(0, 0, 0, int(std::lround(o * 255))), r);
    // The cost is in bytes against a limit of 1,048,576, and QCache deletes at once an entry that
    // exceeds it. The result is therefore returned from `img`, not from the cached copy.
    cache.insert(key, new QImage(img), img.sizeInBytes());
    return {img, bounds.topLeft()};
}

void paintShadow(QPainter& painter, const QPainterPath& path, double opacity, double radius, QPointF offset)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Shadow s = shadow(path, opacity, radius, dpr);
    // The offset is added only when drawing, so it needs no place in the shadow's cache key.
    if (!s.image.isNull())
        drawPixels(painter, s.origin + offset, s.image);
}

} // namespace GlassDrawing

// MARK: BehindWindowBlur

QColor BehindWindowBlur::opaqueBase()
{
    return QColor(6, 6, 7);
}

bool BehindWindowBlur::paint(QPainter& painter, const GlassContext& context, const QRectF& rect)
{
    QImage behind;
    // The backdrop may be a null pointer or an empty function, and it may return a null image.
    // Each case ends in the opaque fill and a false result.
    if (context.backdrop && *context.backdrop && context.widget)
        behind = (*context.backdrop)(context.widget, rect);
    if (behind.isNull()) {
        painter.fillRect(rect, opaqueBase());
        return false;
    }
    const double dpr = behind.devicePixelRatio() > 0 ? behind.devicePixelRatio() : 1.0;
    // The radius is in points, so it is scaled by the backdrop image's own ratio, not the
    // painter's.
    painter.drawImage(rect, BlurScaleFade::blurred(behind, radius * dpr));
    return true;
}

// MARK: VeskGlass

QMarginsF VeskGlass::shadowMargins()
{
    // These numbers must follow the shadow drawn in paint(), radius 9 and 6 points down. The
    // spread is 16, giving 16 left and right, 10 above and 22 below.
    const double spread = std::ceil(9 * 1.5) + 2;
    return {spread, spread - 6, spread, spread + 6};
}

QImage VeskGlass::overlayImage(const QSizeF& size, double dpr) const
{
    using namespace GlassDrawing;
    static QCache<QString, QImage> cache(24);
    const double w = finiteNonNegative(size.width()), h = finiteNonNegative(size.height());
    const QRectF r(0, 0, w, h);
    const QPainterPath outline = shape.path(r);
    // Whatever changes the drawing has to be part of this key, or a stale overlay would be
    // returned.
    const QString key = glassKey(outline, size, dpr, ambient);
    if (QImage* hit = cache.object(key))
        return *hit;

    QImage img = transparentImage(size, dpr);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Sheen, from the top-leading corner toward the unit point (0.8, 0.6).
        QLinearGradient sheen(QPointF(0, 0), QPointF(0.8 * w, 0.6 * h));
        // For a 100 × 50 panel the gradient ends at (80, 30). White fades out by 0.7 of that way,
        // then rises to 0.05, which continues past the end.
        sheen.setColorAt(0, withAlpha(Qt::white, 0.34));
        sheen.setColorAt(0.38, withAlpha(Qt::white, 0.08));
        sheen.setColorAt(0.7, withAlpha(Qt::white, 0));
        sheen.setColorAt(1, withAlpha(Qt::white, 0.05));
        p.fillPath(outline, sheen);
        // Light glow rising from the lower right.
        fillEllipticalGlow(p, QRectF(0.9 * w - 0.55 * w, 1.05 * h - 0.79 * h, 1.1 * w, 1.58 * h),
                           withAlpha(Qt::white, 0.14), withAlpha(Qt::white, 0));
        // The frame is centred at (0.49 w, 1.04 h), just below the bottom edge, so only the upper
        // part of the glow shows. The 0.24 is multiplied by the ambient colour's own alpha.
        if (ambient)
            fillEllipticalGlow(p, QRectF(0.49 * w - 0.75 * w, 1.04 * h - 0.94 * h, 1.5 * w, 1.88 * h),
                               withAlpha(*ambient, 0.24), withAlpha(*ambient, 0));
        // Glints and rim: strokes inside the border, blurred.
        const QPainterPath inset1 = shape.insetPath(r, 1);
        // A 2-point stroke inset by 1 covers the first 2 points inside the edge. Shifted by 1.5 it
        // moves inward at the top and left, and mostly out of the outline at the bottom and right.
        // The next stroke mirrors this more faintly.
        p.drawImage(QPointF(0, 0), blurredStroke(inset1, size, dpr, withAlpha(Qt::white, 0.55), 2, 1, {1.5, 1.5}));
        p.drawImage(QPointF(0, 0), blurredStroke(inset1, size, dpr, withAlpha(Qt::white, 0.3), 2, 1, {-1.5, -1.5}));
        p.drawImage(QPointF(0, 0), blurredStroke(inset1, size, dpr, withAlpha(Qt::white, 0.14), 2, 8));
        // The edge overlay.
        p.drawImage(QPointF(0, 0), blurredStroke(shape.insetPath(r, 1.5), size, dpr, withAlpha(Qt::white, 0.3), 3, 1.6));
    }
    // Glows, shifted strokes and blur all spill past the outline, so trimming comes last, once the
    // block above has closed its painter.
    keepInside(img, outline); // everything stays inside the outline
    cache.insert(key, new QImage(img));
    return img;
}

void VeskGlass::paint(QPainter& painter, const QRectF& rect, const GlassContext& context) const
{
    const QRectF r(finiteOrZero(rect.x()), finiteOrZero(rect.y()), finiteNonNegative(rect.width()), finiteNonNegative(rect.height()));
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const double dpr = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const QPainterPath outline = shape.path(r);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn before the clip is set, since the shadow has to show outside the outline.
    GlassDrawing::paintShadow(painter, outline, 0.18, 9, {0, 6});

    painter.save();
    // Intersecting keeps a clip the caller has already set, where replacing it would let the glass
    // draw beyond it.
    painter.setClipPath(outline, Qt::IntersectClip);
    // With reduced transparency the backdrop is not requested at all.
    if (context.reduceTransparency) {
        painter.fillPath(outline, BehindWindowBlur::opaqueBase());
    } else {
        BehindWindowBlur::paint(painter, context, r);
        painter.fillPath(outline, GlassDrawing::withAlpha(BehindWindowBlur::opaqueBase(), 0.5));
    }
    painter.restore();

    // The clip is already gone here. The overlay needs none, being trimmed to the same outline
    // when it was built.
    painter.drawImage(r.topLeft(), overlayImage(r.size(), dpr));
    painter.restore();
}

} // namespace vesk
