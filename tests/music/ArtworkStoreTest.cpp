// The artwork cache: buckets, decoding to thumbnails off the main thread, retries and give-up.
#include "vesk/core/Trace.h"
#include "vesk/music/ArtworkStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test::artwork_store_test {

using namespace vesk;

// Each row fits one reading: double the side and take the next bucket strictly above it. 31 gives
// 62 and lands in 64, while 32 gives 64 and already moves on to 128.
TEST(ArtworkStore, Buckets)
{
    struct Case {
        double side;
        int pixels;
    } cases[] = {{30, 64}, {31, 64}, {32, 128}, {44, 128}, {64, 192}, {138, 320}, {24, 64}};
    for (const Case& c : cases)
        EXPECT_EQ(ArtworkStore::pixels(QSizeF(c.side, c.side / 2)), c.pixels) << c.side;
    EXPECT_EQ(ArtworkStore::pixels(QSizeF(16, 24)), 64) << "the larger side counts";
}

TEST(ArtworkStore, DecodesAThumbnailAndSharesTheBucket)
{
    QTemporaryDir dir;
    QImage big(1000, 500, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString path = dir.filePath("Screenshot 1.png");
    ASSERT_TRUE(big.save(path));
    auto scheduler = std::make_shared<ManualScheduler>();
    ArtworkStore store(scheduler);
    const QUrl url = QUrl::fromLocalFile(path);

    store.load(url, QSizeF(24, 16));
    store.load(url, QSizeF(30, 20)); // the same bucket: nothing new starts
    // The wait keeps the event loop turning, so a result decoded on another thread can be
    // delivered here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.cachedImage(url, QSizeF(24, 16)).has_value(); }, 30000));
    // The picture is 1000 by 500; its longer side becomes 64 and its shape is kept, which gives 64
    // by 32.
    EXPECT_EQ(store.cachedImage(url, QSizeF(24, 16))->size(), QSize(64, 32)) << "decoded to the bucket, never full size";
    EXPECT_EQ(store.images().value().size(), 1);
    // cachedImage answers only for the bucket asked for, and bestImage falls back to another one.
    EXPECT_FALSE(store.cachedImage(url, QSizeF(376, 190)));
    EXPECT_EQ(store.bestImage(url)->size(), QSize(64, 32)) << "another bucket's image while the right one loads";
}

TEST(ArtworkStore, UnreadablePicturesAreRetriedThenTracedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    auto scheduler = std::make_shared<ManualScheduler>();
    ArtworkStore store(scheduler);
    const QUrl url = QUrl::fromLocalFile(path);
    const ArtworkStore::Key key{url, 64};
    // Marks the trace's current end, so lines left by other tests aren't counted.
    const quint64 before = Trace::lastSequence();

    store.load(url, QSizeF(24, 16));
    // Five retries with doubling waits, six attempts in all. Each round first waits in real time
    // until the failed decode has scheduled its retry; advancing the manual clock earlier would
    // find nothing to fire.
    for (double wait : {0.15, 0.3, 0.6, 1.2, 2.4}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler->pendingCount() == 1; }, 30000));
        scheduler->advance(wait);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isLoading(key); }, 30000));
    QStringList lines;
    for (const auto& line : Trace::recentLinesAfter(before))
        lines << line.text;
    // One line for all six attempts, naming the file without its folder.
    EXPECT_EQ(lines.filter("artwork"), QStringList{"artwork: couldn't read notes.png"});
    EXPECT_TRUE(store.images().value().isEmpty());
    EXPECT_TRUE(ArtworkStore::decodeThumbnail(QUrl("https://example.invalid/a.png"), 64).isNull());
}

} // namespace vesk::test::artwork_store_test
