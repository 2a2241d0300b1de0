#include "vesk/island/motion/BlurScaleFade.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/RecycledImages.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

namespace {

// The blur runs as box passes down the columns: every row is a line of bytes (the four channels of
// each pixel side by side), and a pass adds the row entering the window and takes away the one
// leaving it for all bytes of a row at once, which the vector unit does sixteen bytes at a time.
// Blurring along the rows is the same after turning the image on its side.

// An average of up to 65 bytes is (sum * inverse) >> 16: the sums fit in 16 bits, and the result is
// the exact quotient or, rarely, one more; the same for every channel, so colours stay within their
// alpha.
std::uint16_t blurInverse(int span) { return std::uint16_t((65536 + span - 1) / span); }

// One box pass of radius r down the columns of `in` (h rows of n bytes) into `out`; the rows
// beyond the edges repeat the edge rows.
void boxPassDown(const uchar* in, qsizetype inStride, uchar* out, qsizetype outStride, int n, int h, int r,
                 std::vector<std::uint16_t>& acc)
{
    const std::uint16_t inverse = blurInverse(2 * r + 1);
    acc.assign(std::size_t(n), 0);
    std::uint16_t* sum = acc.data();
    const auto row = [&](int y) { return in + std::clamp(y, 0, h - 1) * inStride; };
    for (int y = -r; y <= r; ++y) {
        const uchar* src = row(y);
        for (int x = 0; x < n; ++x)
            sum[x] = std::uint16_t(sum[x] + src[x]);
    }
    for (int y = 0; y < h; ++y) {
        uchar* dst = out + y * outStride;
        const uchar* entering = row(y + r + 1);
        const uchar* leaving = row(y - r);
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i inv = _mm_set1_epi16(short(inverse));
        for (; x + 16 <= n; x += 16) {
            __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + x));
            __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + x + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                             _mm_packus_epi16(_mm_mulhi_epu16(lo, inv), _mm_mulhi_epu16(hi, inv)));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x));
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x));
            lo = _mm_sub_epi16(_mm_add_epi16(lo, _mm_unpacklo_epi8(e, zero)), _mm_unpacklo_epi8(l, zero));
            hi = _mm_sub_epi16(_mm_add_epi16(hi, _mm_unpackhi_epi8(e, zero)), _mm_unpackhi_epi8(l, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + x), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + x + 8), hi);
        }
#endif
        for (; x < n; ++x) {
            dst[x] = uchar((std::uint32_t(sum[x]) * inverse) >> 16);
            sum[x] = std::uint16_t(sum[x] + entering[x] - leaving[x]);
        }
    }
}

// `in` turned on its side: pixel (x, y) goes to (y, x). In blocks, so reads and writes both stay
// within a few lines of memory.
void transpose(const QImage& in, QImage& out)
{
    constexpr int block = 16;
    const int w = in.width(), h = in.height();
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inStride = in.bytesPerLine(), outStride = out.bytesPerLine();
    for (int y0 = 0; y0 < h; y0 += block) {
        for (int x0 = 0; x0 < w; x0 += block) {
            const int y1 = std::min(y0 + block, h), x1 = std::min(x0 + block, w);
            for (int y = y0; y < y1; ++y) {
                const QRgb* s = reinterpret_cast<const QRgb*>(src + y * inStride);
                for (int x = x0; x < x1; ++x)
                    reinterpret_cast<QRgb*>(dst + x * outStride)[y] = s[x];
            }
        }
    }
}

// Three box passes down the columns of `from`, the result in `to` (`from` is overwritten on the way;
// both the same size).
void threePassesDown(QImage& from, QImage& to, int r, std::vector<std::uint16_t>& acc)
{
    const int n = from.width() * 4, h = from.height();
    boxPassDown(from.constBits(), from.bytesPerLine(), to.bits(), to.bytesPerLine(), n, h, r, acc);
    boxPassDown(to.constBits(), to.bytesPerLine(), from.bits(), from.bytesPerLine(), n, h, r, acc);
    boxPassDown(from.constBits(), from.bytesPerLine(), to.bits(), to.bytesPerLine(), n, h, r, acc);
}

int blurBoxRadius(double radius) { return int(std::lround(std::clamp(finiteOr(radius, 0), 0.0, 64.0) / 2.0)); }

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

int BlurScaleFade::spread(double radius) { return 3 * blurBoxRadius(radius); }

QImage BlurScaleFade::blurred(const QImage& image, double radius)
{
    const int r = blurBoxRadius(radius);
    if (r <= 0 || image.isNull())
        return image;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width(), h = source.height();
    // Three box passes per axis approximate a Gaussian of about `radius`: along the rows (the image
    // on its side), then down the columns. All memory is recycled: a blur runs on every frame of the
    // transitions that use it.
    std::vector<std::uint16_t> acc;
    QImage side = RecycledImages::make(QSize(h, w)), sideBlurred = RecycledImages::make(QSize(h, w));
    QImage flat = RecycledImages::make(QSize(w, h)), out = RecycledImages::make(QSize(w, h), image.devicePixelRatio());
    transpose(source, side);
    threePassesDown(side, sideBlurred, r, acc);
    transpose(sideBlurred, flat);
    threePassesDown(flat, out, r, acc);
    return out;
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
