/*
 * Checks what the artwork view paints at each stage: an accent gradient while there is no picture,
 * the picture once the store has it, and the old size's picture while a new size loads. The view
 * gets its images from a shared store, so the tests wait on the store and then look at the view's
 * pixels.
 */
#include "support/TestSupport.h"
#include "vesk/music/ArtworkStore.h"
#include "vesk/music/ArtworkView.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test::artwork_view_test {

// Starts from transparent, so every colour read back was painted by the view.
QImage rendered(ArtworkView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

// Scaling and gradient steps shift colours slightly, so each channel may be off by up to 12.
bool near(QRgb pixel, QColor expected)
{
    return std::abs(qRed(pixel) - expected.red()) <= 12 && std::abs(qGreen(pixel) - expected.green()) <= 12
           && std::abs(qBlue(pixel) - expected.blue()) <= 12;
}

TEST(ArtworkView, GradientUntilThePictureThenThePicture)
{
    QTemporaryDir dir;
    QImage red(300, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir.filePath("cover.png");
    ASSERT_TRUE(red.save(path));
    auto scheduler = std::make_shared<ManualScheduler>();
    ArtworkStore store(scheduler);

    // A picture that is not there: the accent gradient, corner to corner.
    ArtworkView missing(store);
    missing.resize(40, 40);
    missing.setArtwork(QUrl::fromLocalFile(dir.filePath("none.png")), QSizeF(40, 40));
    const QImage gradient = rendered(missing);
    EXPECT_TRUE(near(gradient.pixel(0, 0), QColor(127, 214, 200)));
    EXPECT_TRUE(near(gradient.pixel(39, 39), QColor(29, 63, 143)));

    const QUrl url = QUrl::fromLocalFile(path);
    ArtworkView view(store);
    view.resize(40, 40);
    view.setArtwork(url, QSizeF(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.cachedImage(url, QSizeF(40, 40)).has_value(); }, patienceMs));
    EXPECT_TRUE(near(rendered(view).pixel(20, 20), Qt::red));

    // Another size shows the picture of the size already there while its own loads.
    view.setArtwork(url, QSizeF(120, 120));
    view.resize(120, 120);
    // Checked right after the request without waiting for events: the larger bucket is still
    // loading, so the red below must come from the smaller one.
    EXPECT_TRUE(store.isLoading({url, ArtworkStore::pixels(QSizeF(120, 120))}));
    EXPECT_TRUE(near(rendered(view).pixel(60, 60), Qt::red));
    EXPECT_EQ(view.pointSize(), QSizeF(120, 120));
}

} // namespace vesk::test::artwork_view_test
