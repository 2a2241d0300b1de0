/*
 * Turns encoded picture bytes into one accent colour. A call looks up the bytes' hash, and on a
 * miss decodes the picture, averages it and passes the average through tint(). Bytes that give no
 * average are not cached, so they are tried again on the next call.
 */
#include "vesk/music/AverageColor.h"

#include "vesk/music/ArtworkStore.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace vesk {

std::optional<QColor> AverageColor::areaAverage(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is read before decoding, so an oversized picture is refused without allocating its
    // pixels. The 64-bit product keeps large dimensions from overflowing int.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() * 4 > ArtworkStore::allocationLimit)
        return std::nullopt;
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return std::nullopt;
    // Premultiplied pixels weigh colour by alpha: half opaque red and half transparent averages to
    // 127.5, rounded to 128.
    const QImage image = decoded.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    double sums[4] = {0, 0, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        quint64 line[4] = {0, 0, 0, 0};
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 4; ++c)
                line[c] += row[x * 4 + c];
        for (int c = 0; c < 4; ++c)
            sums[c] += double(line[c]);
    }
    const double count = double(image.width()) * image.height();
    auto channel = [&](int c) { return std::clamp(int(std::lround(sums[c] / count)), 0, 255); };
    return QColor(channel(0), channel(1), channel(2));
}

QColor AverageColor::tint(const QColor& average)
{
    const QColor hsv = average.toHsv();
    const double hue = std::max(0.0, double(hsv.hsvHueF())); // achromatic colours have no hue: 0
    // A pale 0.2 becomes 0.28 and is lifted to 0.35. Grey, with hue 0, therefore comes out
    // reddish.
    const double saturation = std::min(std::max(double(hsv.hsvSaturationF()) * 1.4, 0.35), 1.0);
    const double brightness = std::min(std::max(double(hsv.valueF()) * 1.3, 0.55), 1.0);
    return QColor::fromHsvF(float(hue), float(saturation), float(brightness), 1.0f);
}

std::optional<QColor> AverageColor::operator()(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    const size_t key = qHash(*bytes);
    if (const auto it = m_cache.constFind(key); it != m_cache.cend())
        return *it;
    const std::optional<QColor> average = areaAverage(*bytes);
    if (!average)
        return std::nullopt;
    const QColor result = tint(*average);
    // Tested before inserting, so the cache can reach 33 entries before the next new one empties
    // it.
    if (m_cache.size() > maxCached)
        m_cache.clear();
    m_cache.insert(key, result);
    return result;
}

} // namespace vesk
