#include "vesk/island/motion/BlurScaleFade.h"

#include "vesk/island/motion/AnimationEngine.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// One horizontal box pass of radius r over premultiplied ARGB rows, written transposed into `out`
// so the next call blurs the other axis.
void boxPassTransposed(const QImage& in, QImage& out, int r)
{
    const int w = in.width();
    const int h = in.height();
    const int span = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int x, int sign) {
            const QRgb p = row[std::clamp(x, 0, w - 1)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int x = -r; x <= r; ++x)
            add(x, 1);
        for (int x = 0; x < w; ++x) {
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(x));
            dst[y] = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
            add(x + r + 1, 1);
            add(x - r, -1);
        }
    }
}

} // namespace

BlurScaleFade BlurScaleFade::mix(const BlurScaleFade& from, const BlurScaleFade& to, double t)
{
    t = finiteOr(t, 0);
    return {from.blur + (to.blur - from.blur) * t, from.scale + (to.scale - from.scale) * t,
            from.opacity + (to.opacity - from.opacity) * t};
}

QTransform BlurScaleFade::transform(const QRectF& content) const
{
    const double s = std::max(0.0, finiteOr(scale, 1));
    const QPointF anchor(content.center().x(), content.top());
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    t.scale(s, s);
    t.translate(-anchor.x(), -anchor.y());
    return t;
}

QImage BlurScaleFade::blurred(const QImage& image, double radius)
{
    const int r = int(std::lround(std::clamp(finiteOr(radius, 0), 0.0, 64.0) / 2.0));
    if (r <= 0 || image.isNull())
        return image;
    QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage t(a.height(), a.width(), QImage::Format_ARGB32_Premultiplied);
    // Three box passes per axis approximate a Gaussian of about `radius`.
    for (int pass = 0; pass < 3; ++pass) {
        boxPassTransposed(a, t, r);
        boxPassTransposed(t, a, r);
    }
    a.setDevicePixelRatio(image.devicePixelRatio());
    return a;
}

void BlurScaleFade::paint(QPainter& painter, const QImage& content, const QRectF& target) const
{
    const double o = std::clamp(finiteOr(opacity, 1), 0.0, 1.0);
    if (o <= 0 || content.isNull())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * o);
    painter.setTransform(transform(target), true);
    const double dpr = content.devicePixelRatio();
    painter.drawImage(target, blur > 0 ? blurred(content, blur * dpr) : content);
    painter.restore();
}

BlurScaleFade::Transition BlurScaleFade::pillTransition(bool reduced)
{
    if (reduced)
        return {{0, 0.98, 0}, {0, 0.98, 0}, VeskMotion::reduced, VeskMotion::reduced};
    return {{18, 0.6, 0}, {18, 0.56, 0}, std::nullopt, std::nullopt};
}

BlurScaleFade::Transition BlurScaleFade::quickTransition(bool reduced)
{
    if (reduced)
        return {{0, 0.98, 0}, {0, 0.98, 0}, VeskMotion::reduced, VeskMotion::reduced};
    return {{4, 0.9, 0}, {4, 0.9, 0}, VeskMotion::standard, VeskMotion::standard};
}

BlurScaleFade::Transition BlurScaleFade::notchContentTransition()
{
    return {{10, 0.94, 0}, {10, 0.94, 0}, VeskMotion::contentIn.delayed(0.08), VeskMotion::standard};
}

} // namespace vesk
