#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>

#include <optional>

namespace vesk {

// The tint of a picture: the area average of its premultiplied pixels, made more saturated and
// brighter. Results are cached by the bytes' hash; the cache starts over past 32 entries. Main
// thread only.
class AverageColor final {
public:
    static constexpr int maxCached = 32;

    std::optional<QColor> operator()(const std::optional<QByteArray>& bytes);

    // The tint rule on an average colour: hue kept, saturation ×1.4 within [0.35, 1], brightness
    // ×1.3 within [0.55, 1].
    static QColor tint(const QColor& average);
    // The average of the premultiplied RGBA pixels of `bytes`, rounded to 8 bits; none when they are
    // not a picture within the image allocation limit.
    static std::optional<QColor> areaAverage(const QByteArray& bytes);

    qsizetype cachedCount() const { return m_cache.size(); }

private:
    QHash<size_t, QColor> m_cache;
};

} // namespace vesk
