/*
 * Finds, for each axis, a run of identical pixel columns or rows in the middle of a set of
 * outlines, and moves the far half of the outlines inwards by that run. The caller draws the
 * shortened paths into smallImage(), and stretched() puts the run back by copying. Both directions
 * rely on the same two cuts, fixed in the constructor.
 */
#include "vesk/island/drawing/StretchedOutline.h"

#include "vesk/island/motion/RecycledImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk {

namespace {

// Fewer columns than this saved are not worth the copy.
constexpr int minimumCut = 8;

// A non-finite length counts as 0, and the result lies between 1 and 16384. The clamp comes before
// the cast, as a huge double does not fit an int.
int pixelsFor(double points, double dpr)
{
    const double v = std::isfinite(points) ? points : 0.0;
    return std::max(1, int(std::ceil(std::clamp(v * dpr, 0.0, 16384.0))));
}

} // namespace

StretchedOutline::StretchedOutline(QList<QPainterPath> paths, const QSizeF& size, double dpr, double reach)
    : m_paths(std::move(paths))
    , m_dpr(std::isfinite(dpr) && dpr > 0 ? dpr : 1.0)
{
    m_full = QSize(pixelsFor(size.width(), m_dpr), pixelsFor(size.height(), m_dpr));
    const double r = std::isfinite(reach) ? std::max(0.0, reach) : 0.0;
    // Both cuts are measured on the original paths, so they must be taken before the loop below
    // moves any point.
    m_cut[0] = cutFor(m_paths, false, size.width(), m_full.width(), m_dpr, r);
    m_cut[1] = cutFor(m_paths, true, size.height(), m_full.height(), m_dpr, r);
    const double mid[2] = {size.width() / 2, size.height() / 2};
    for (QPainterPath& path : m_paths) {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // Points exactly on the middle stay, matching cutFor(), which counts them to the near
            // side. The cut is in pixels, the path in points, hence the division.
            const double x = m_cut[0].count && e.x > mid[0] ? e.x - m_cut[0].count / m_dpr : e.x;
            const double y = m_cut[1].count && e.y > mid[1] ? e.y - m_cut[1].count / m_dpr : e.y;
            if (x != e.x || y != e.y)
                path.setElementPositionAt(i, x, y);
        }
    }
}

// Returns the run in pixels, or an empty cut. A rounded rectangle 200 points wide with radius 20,
// at dpr 2 and reach 10, has lo 20, hi 180 and spread 21: first is 61, last is 339, so column 61
// also stands for the next 277, and 400 columns become 123.
StretchedOutline::Cut StretchedOutline::cutFor(const QList<QPainterPath>& paths, bool vertical, double length, int pixels,
                                               double dpr, double reach)
{
    if (!std::isfinite(length) || length <= 0)
        return {};
    const auto along = [vertical](const QPainterPath::Element& e) { return vertical ? e.y : e.x; };
    const auto across = [vertical](const QPainterPath::Element& e) { return vertical ? e.x : e.y; };
    const double mid = length / 2;
    // The nearest geometry on either side of the middle; the image's edges count too (a blur
    // repeats the edge pixels).
    double lo = 0, hi = length;
    for (const QPainterPath& path : paths) {
        for (int i = 0; i < path.elementCount(); ++i) {
            const double c = along(path.elementAt(i));
            if (!std::isfinite(c) || !std::isfinite(across(path.elementAt(i))))
                return {};
            if (c <= mid)
                lo = std::max(lo, c);
            else
                hi = std::min(hi, c);
        }
        // Whatever crosses the middle must be a straight line along it, or the columns differ.
        for (int i = 1; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i), p = path.elementAt(i - 1);
            // A move draws nothing, and a segment that stays on one side cannot cross the middle.
            if (e.isMoveTo() || (along(e) <= mid) == (along(p) <= mid))
                continue;
            if (!e.isLineTo() || std::abs(across(e) - across(p)) > 1e-9)
                return {};
        }
    }
    // One pixel more for antialiasing.
    const double spread = reach * dpr + 1;
    const double first = std::ceil(lo * dpr + spread), last = std::floor(hi * dpr - spread);
    // Written as negations so that NaN is refused too.
    if (!(first >= 0) || !(last <= pixels) || last - first - 1 < minimumCut)
        return {};
    return {int(first), int(last - first) - 1};
}

QImage StretchedOutline::smallImage() const
{
    return RecycledImages::transparent(QSize(m_full.width() - m_cut[0].count, m_full.height() - m_cut[1].count), m_dpr);
}

QImage StretchedOutline::stretched(const QImage& small) const
{
    const Cut cx = m_cut[0], cy = m_cut[1];
    if (!cx.count && !cy.count)
        return small;
    const QImage src = small.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.width() != m_full.width() - cx.count || src.height() != m_full.height() - cy.count)
        return src.scaled(m_full); // not drawn at smallImage()'s size: the best there is
    QImage out = RecycledImages::make(m_full, m_dpr);
    const int w = m_full.width();
    const uchar* srcBits = src.constBits();
    uchar* outBits = out.bits();
    for (int y = 0; y < m_full.height(); ++y) {
        // With at 61 and count 277, rows 62 to 338 read row 61, and row 339 reads row 62.
        const int sy = y <= cy.at ? y : (y <= cy.at + cy.count ? cy.at : y - cy.count);
        const QRgb* s = reinterpret_cast<const QRgb*>(srcBits + sy * src.bytesPerLine());
        QRgb* d = reinterpret_cast<QRgb*>(outBits + y * out.bytesPerLine());
        if (!cx.count) {
            std::memcpy(d, s, size_t(w) * sizeof(QRgb));
            continue;
        }
        // The kept column belongs to the left part: 62 copied, 277 repeated and 61 copied make
        // 400.
        const int left = cx.at + 1;
        std::memcpy(d, s, size_t(left) * sizeof(QRgb));
        std::fill_n(d + left, cx.count, s[cx.at]);
        std::memcpy(d + left + cx.count, s + left, size_t(w - left - cx.count) * sizeof(QRgb));
    }
    return out;
}

} // namespace vesk
