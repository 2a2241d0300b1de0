/*
 * Separates an icon from its surroundings by colour distance and connectivity, working on a
 * premultiplied RGBA copy of the picture. isolateBannerIcon samples the banner's material at the
 * right edge, floods the background in from the border, takes the largest shape left over, checks
 * its size and cuts it out as a square. keepLargestOpaqueShape uses the same shape search on an
 * icon that is already cut, with opacity as the test instead of colour. Masks and label arrays are
 * indexed y * width + x throughout, and no state outlives a call.
 */
#include "vesk/notifications/BannerIconImage.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vesk::BannerIconImage {

namespace {

struct IconRgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// The picture drawn into a zeroed RGBA buffer of its own pixel size.
QImage iconBuffer(const QImage& picture)
{
    // This format fixes the byte order to red, green, blue, alpha on every platform, which the
    // byte offsets used below depend on. A picture without pixels gives a null image.
    QImage out(picture.width(), picture.height(), QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(0);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QImage source = picture;
    // With a ratio of 2 the picture would be drawn at half its size; a ratio of 1 maps source
    // pixels one to one.
    source.setDevicePixelRatio(1);
    painter.drawImage(0, 0, source);
    return out;
}

IconRgba unpremultipliedPixel(const uchar* p)
{
    // Premultiplied colours are at most their alpha, so dividing by it restores 0 to 255: a red of
    // 64 at alpha 128 becomes 127. Alpha 0 holds no colour and must not be divided by.
    const int a = p[3];
    if (a == 0)
        return {};
    return {p[0] * 255 / a, p[1] * 255 / a, p[2] * 255 / a, a};
}

// The edge tests keep a step from wrapping into the next row: with w = 10, index 29 is x = 9, y =
// 2, so index 30 is not visited although it exists.
template <class Visit>
void forEachIconNeighbour4(int w, int h, qsizetype index, Visit visit)
{
    const int x = int(index % w);
    const int y = int(index / w);
    if (x > 0)
        visit(index - 1);
    if (x + 1 < w)
        visit(index + 1);
    if (y > 0)
        visit(index - w);
    if (y + 1 < h)
        visit(index + w);
}

// Looks at all eight surrounding pixels, diagonals included, unlike the 4-connected flood. The
// pixel itself does not count.
bool touchesIconMask(const std::vector<bool>& mask, int w, int h, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && mask[size_t(ny) * w + nx])
                return true;
        }
    return false;
}

} // namespace

std::vector<bool> largestComponent(int width, int height, const std::function<bool(qsizetype)>& inside)
{
    const qsizetype count = std::max<qsizetype>(qsizetype(width) * height, 0);
    // 0: outside, 1: inside and unlabelled; labels start at 2.
    std::vector<int> labels(size_t(count), 0);
    for (qsizetype i = 0; i < count; ++i)
        labels[size_t(i)] = inside(i) ? 1 : 0;
    int next = 1;
    int bestLabel = 0;
    qsizetype bestSize = 0;
    std::vector<qsizetype> stack;
    stack.reserve(size_t(count));
    for (qsizetype start = 0; start < count; ++start) {
        if (labels[size_t(start)] != 1)
            continue;
        // The label is written when a pixel is pushed, not when it is popped, so no pixel is
        // pushed twice and the stack stays within its reserved size.
        const int label = ++next;
        labels[size_t(start)] = label;
        stack.push_back(start);
        qsizetype size = 0;
        while (!stack.empty()) {
            const qsizetype p = stack.back();
            stack.pop_back();
            ++size;
            forEachIconNeighbour4(width, height, p, [&](qsizetype n) {
                if (labels[size_t(n)] == 1) {
                    labels[size_t(n)] = label;
                    stack.push_back(n);
                }
            });
        }
        // Strictly greater, so the first of equally large shapes stays the best.
        if (size > bestSize) {
            bestSize = size;
            bestLabel = label;
        }
    }
    std::vector<bool> mask(size_t(count), false);
    // Without this test a best label of 0 would equal the label of the outside pixels and put them
    // all into the mask.
    if (bestLabel != 0)
        for (qsizetype i = 0; i < count; ++i)
            mask[size_t(i)] = labels[size_t(i)] == bestLabel;
    return mask;
}

std::optional<QImage> isolateBannerIcon(const QImage& picture, double scale)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w < 9 || h < 9)
        return std::nullopt;
    const QImage pixels = iconBuffer(picture);
    if (pixels.isNull())
        return std::nullopt;
    const auto at = [&](int x, int y) { return pixels.constScanLine(y) + 4 * x; };

    // The banner's material: the median brightness of the two rightmost columns.
    std::vector<IconRgba> samples;
    samples.reserve(size_t(2 * h));
    for (int y = 0; y < h; ++y) {
        samples.push_back(unpremultipliedPixel(at(w - 1, y)));
        samples.push_back(unpremultipliedPixel(at(w - 2, y)));
    }
    std::stable_sort(samples.begin(), samples.end(), [](const IconRgba& a, const IconRgba& b) { return a.r + a.g + a.b < b.r + b.g + b.b; });
    // Two columns of 50 rows give 100 samples, and the one at index 50 is taken. It is a whole
    // pixel that occurs in the picture, and a few odd pixels at the edge do not shift it.
    const IconRgba bg = samples[samples.size() / 2];
    // Each pixel's distance to the material, once (0 for a pixel less than half opaque).
    const qsizetype count = qsizetype(w) * h;
    // The largest possible distance is 3 * 255 + 127 = 892, which fits 16 bits. Alpha counts half
    // as much as a colour channel.
    std::vector<quint16> distances(size_t(count), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const IconRgba p = unpremultipliedPixel(at(x, y));
            if (p.a >= 128)
                distances[size_t(y) * w + x] = quint16(
                    std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) + std::abs(p.a - bg.a) / 2);
        }
    const auto distance = [&](int x, int y) { return int(distances[size_t(y) * w + x]); };

    // Flood the background in from every border pixel. Whether a pixel belongs does not depend on
    // the way it is reached, so it is marked when first reached and pushed once.
    std::vector<bool> background(size_t(count), false);
    std::vector<qsizetype> stack;
    stack.reserve(size_t(count));
    const auto reach = [&](qsizetype p) {
        // A distance of 39 still belongs to the background, 40 stops the flood. Pixels less than
        // half opaque have distance 0 and so let it through.
        if (background[size_t(p)] || distances[size_t(p)] >= 40)
            return;
        background[size_t(p)] = true;
        stack.push_back(p);
    };
    for (int x = 0; x < w; ++x) {
        reach(x);
        reach(qsizetype(h - 1) * w + x);
    }
    for (int y = 0; y < h; ++y) {
        reach(qsizetype(y) * w);
        reach(qsizetype(y) * w + w - 1);
    }
    while (!stack.empty()) {
        const qsizetype p = stack.back();
        stack.pop_back();
        forEachIconNeighbour4(w, h, p, reach);
    }
    // Parts of the icon coloured like the material stay in the shape as long as the icon encloses
    // them, because the flood cannot reach them from the border.
    const std::vector<bool> mask = largestComponent(w, h, [&](qsizetype i) { return !background[size_t(i)]; });

    // The icon's span: columns and rows with enough of the shape (thin antennae do not count).
    std::vector<int> columns(size_t(w), 0);
    std::vector<int> rows(size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[size_t(y) * w + x]) {
                ++columns[size_t(x)];
                ++rows[size_t(y)];
            }
    // At scale 2 a column or row needs 12 pixels of the shape; at scale 0.5 the product is 3 and
    // the floor of 4 applies.
    const int minCount = std::max(4, int(6 * scale));
    // Gives the first and last index that reach the minimum; thinner places between them do not
    // split the span.
    const auto span = [&](const std::vector<int>& counts) -> std::optional<std::pair<int, int>> {
        int first = -1;
        int last = -1;
        for (int i = 0; i < int(counts.size()); ++i)
            if (counts[size_t(i)] >= minCount) {
                if (first < 0)
                    first = i;
                last = i;
            }
        if (first < 0)
            return std::nullopt;
        return std::pair{first, last};
    };
    const auto cols = span(columns);
    const auto rws = span(rows);
    if (!cols || !rws)
        return std::nullopt;
    const int spanW = cols->second - cols->first + 1;
    const int spanH = rws->second - rws->first + 1;
    const double ratio = double(spanW) / spanH;
    // At scale 2 the shorter side must be at least 32 pixels and the longer at most 144. A shape
    // of 100 by 60 has a ratio of 1.67 and is refused.
    if (std::min(spanW, spanH) < 16 * scale || std::max(spanW, spanH) > 72 * scale || ratio <= 0.7 || ratio >= 1.4)
        return std::nullopt;

    // Columns 10 to 73 and rows 12 to 75 are 64 pixels each, so the side is 66. The horizontal
    // centre is 42 and the origin 42 - 33 = 9, which leaves one pixel of margin on both sides.
    const int side = std::min({std::max(spanW, spanH) + 2, w, h});
    // The clamping keeps the whole square inside the picture, since the copy below reads its
    // pixels without a bounds check.
    const int originX = std::max(0, std::min((cols->first + cols->second + 1) / 2 - side / 2, w - side));
    const int originY = std::max(0, std::min((rws->first + rws->second + 1) / 2 - side / 2, h - side));
    QImage out(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    out.fill(0);
    for (int row = 0; row < side; ++row) {
        uchar* target = out.scanLine(row);
        for (int column = 0; column < side; ++column) {
            const int x = originX + column;
            const int y = originY + row;
            const size_t index = size_t(y) * w + x;
            const uchar* source = at(x, y);
            uchar* pixel = target + 4 * column;
            if (mask[index]) {
                std::copy(source, source + 4, pixel);
            } else if (background[index] && touchesIconMask(mask, w, h, x, y)) {
                // Background pixels bordering the shape fade with their distance: 12 or less gives
                // 0, 26 gives 0.5. All four channels are scaled alike, as premultiplied pixels
                // require. Pixels of other shapes stay clear.
                const double f = std::clamp((distance(x, y) - 12) / 28.0, 0.0, 1.0);
                for (int c = 0; c < 4; ++c)
                    pixel[c] = uchar(int(source[c] * f));
            }
        }
    }
    return out;
}

std::optional<QImage> keepLargestOpaqueShape(const QImage& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w < 3 || h < 3)
        return std::nullopt;
    QImage pixels = iconBuffer(picture);
    if (pixels.isNull())
        return std::nullopt;
    // The mask is complete before anything is cleared, because the test reads the same buffer that
    // the loop below changes.
    const std::vector<bool> mask = largestComponent(w, h, [&](qsizetype i) {
        return pixels.constScanLine(int(i / w))[4 * (i % w) + 3] >= 128;
    });
    for (int y = 0; y < h; ++y) {
        uchar* row = pixels.scanLine(y);
        // Pixels touching the shape are kept even when less than half opaque, which preserves a
        // soft edge. When no pixel is half opaque the mask is empty and the whole picture is
        // cleared.
        for (int x = 0; x < w; ++x)
            if (!mask[size_t(y) * w + x] && !touchesIconMask(mask, w, h, x, y))
                std::fill(row + 4 * x, row + 4 * x + 4, uchar(0));
    }
    return pixels;
}

} // namespace vesk::BannerIconImage
