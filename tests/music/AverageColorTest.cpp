/*
 * Checks how a cover picture becomes a tint: averaging its pixels, lifting the average into a
 * usable colour, and caching results by the picture's bytes. Averaging and tinting are static and
 * tested alone; the call operator joins them and adds the cache.
 */
#include "music/MusicTestSupport.h"
#include "vesk/music/AverageColor.h"

#include <QBuffer>
#include <QImage>

namespace vesk::test::AverageColorTest {

// PNG loses nothing, so the averages below can be compared exactly.
QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(AverageColor, TintRule)
{
    struct Case {
        QColor average;
        double hue, saturation, brightness;
    };
    // Saturation is multiplied by 1.4 and kept within 0.35 to 1, brightness by 1.3 within 0.55 to
    // 1. For (100, 120, 110) the saturation 20 / 120 becomes 0.23 and is raised to 0.35, and the
    // brightness becomes 0.61.
    const Case cases[] = {
        {QColor(255, 0, 0), 0, 1, 1},
        {QColor(128, 128, 128), 0, 0.35, 128 / 255.0 * 1.3},
        {QColor(0, 0, 0), 0, 0.35, 0.55},
        {QColor(0, 0, 200), 240 / 360.0, 1, 1},
        {QColor(100, 120, 110), 150 / 360.0, (20 / 120.0) * 1.4 < 0.35 ? 0.35 : (20 / 120.0) * 1.4, 120 / 255.0 * 1.3},
    };
    for (const Case& c : cases) {
        const QColor tint = AverageColor::tint(c.average);
        // Qt reports a hue of -1 for greys; the maximum turns that into the 0 the table expects.
        EXPECT_NEAR(std::max(0.0, double(tint.hsvHueF())), c.hue, 0.01) << c.average.name().toStdString();
        EXPECT_NEAR(tint.hsvSaturationF(), c.saturation, 0.01) << c.average.name().toStdString();
        EXPECT_NEAR(tint.valueF(), c.brightness, 0.01) << c.average.name().toStdString();
        EXPECT_EQ(tint.alphaF(), 1.0);
    }
}

TEST(AverageColor, AreaAverageOfPremultipliedPixels)
{
    // Half opaque red, half fully transparent: the premultiplied average is a dark red.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 0));
    // Red averages to 255 / 2, rounded up to 128. The clear pixel's green is multiplied by its
    // alpha of 0 and adds nothing.
    EXPECT_EQ(AverageColor::areaAverage(encoded(image)), QColor(128, 0, 0));
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 90));
    EXPECT_EQ(AverageColor::areaAverage(encoded(blue)), QColor(0, 0, 90));
    EXPECT_FALSE(AverageColor::areaAverage("not a picture"));
}

TEST(AverageColor, CachesByBytesAndStartsOverPastThirtyTwo)
{
    AverageColor average;
    EXPECT_FALSE(average(std::nullopt));
    EXPECT_FALSE(average(QByteArray("junk")));
    // Missing and unreadable pictures take no place in the cache.
    EXPECT_EQ(average.cachedCount(), 0);
    const QByteArray red = pngBytes(Qt::red);
    EXPECT_EQ(average(red), AverageColor::tint(Qt::red));
    EXPECT_EQ(average(red), AverageColor::tint(Qt::red));
    EXPECT_EQ(average.cachedCount(), 1);
    // One red entry plus maxCached different dark reds gives 33, so the limit is tested before an
    // insert and can be passed by one.
    for (int i = 1; i <= AverageColor::maxCached; ++i)
        average(pngBytes(QColor(i, 0, 0)));
    EXPECT_EQ(average.cachedCount(), 33);
    average(pngBytes(QColor(0, 0, 99))); // the 34th finds 33 and starts over
    EXPECT_EQ(average.cachedCount(), 1);
}

} // namespace vesk::test::AverageColorTest
