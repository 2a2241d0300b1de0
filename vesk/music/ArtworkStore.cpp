/*
 * Loads pictures in the background into a published cache. load() claims a key in m_inFlight,
 * attempt() decodes off the main thread, and decoded() either publishes the picture or schedules
 * another attempt. The key stays claimed until a success or the last failure, so repeated requests
 * start no second load.
 */
#include "vesk/music/ArtworkStore.h"

#include "vesk/core/BackgroundReads.h"
#include "vesk/core/Trace.h"
#include "vesk/core/TextSafety.h"
#include "vesk/platform/OutsideFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace vesk {

ArtworkStore::ArtworkStore(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler)), m_reads(std::make_unique<BackgroundReads>("vesk.artwork"))
{
}

// A picture on a share that does not answer may never be read: nothing waits for it, and what is
// decoded from here is dropped.
ArtworkStore::~ArtworkStore() = default;

int ArtworkStore::pixels(const QSizeF& pointSize)
{
    const double side = std::max(pointSize.width(), pointSize.height());
    // Doubles the side and moves up to the next multiple of 64: 40 gives 80 and so 128. An exact
    // multiple moves up as well, so 32 also gives 128, not 64.
    return int(side * 2 / 64 + 1) * 64;
}

std::optional<QImage> ArtworkStore::cachedImage(const QUrl& url, const QSizeF& pointSize) const
{
    const auto it = m_images().find(Key{url, pixels(pointSize)});
    return it == m_images().end() ? std::nullopt : std::optional(*it);
}

std::optional<QImage> ArtworkStore::bestImage(const QUrl& url) const
{
    std::optional<QImage> best;
    int bestPixels = -1;
    for (auto it = m_images().begin(); it != m_images().end(); ++it)
        if (it.key().url == url && it.key().pixels > bestPixels) {
            bestPixels = it.key().pixels;
            best = it.value();
        }
    return best;
}

void ArtworkStore::load(const QUrl& url, const QSizeF& pointSize)
{
    const Key key{url, pixels(pointSize)};
    if (m_images().contains(key) || m_inFlight.count(key))
        return;
    // The empty entry claims the key before any work starts; a retry later replaces it with its
    // scheduled work.
    m_inFlight.emplace(key, ScheduledWork());
    attempt(key, 0);
}

void ArtworkStore::attempt(const Key& key, std::size_t index)
{
    auto image = std::make_shared<QImage>();
    // The decoding captures the shared image and a copy of the key but not the store, so it can
    // still finish after the store is gone.
    m_reads->run([image, key] { *image = decodeThumbnail(key.url, key.pixels); },
                 [this, image, key, index] { decoded(key, index, *image); });
}

void ArtworkStore::decoded(const Key& key, std::size_t index, const QImage& image)
{
    if (!image.isNull()) {
        m_inFlight.erase(key);
        QHash<Key, QImage> next = m_images();
        next.insert(key, image);
        m_images.set(std::move(next));
        return;
    }
    const std::size_t nextIndex = index + 1;
    // A failure at index 0 waits 0.15 s for the next attempt; after index 5 no delay is left and
    // the key is released, so a later load() may start over.
    if (nextIndex >= std::size(retryDelays)) {
        m_inFlight.erase(key);
        Trace::log([&] { return QStringLiteral("artwork: couldn't read ") + traceSafe(QFileInfo(key.url.path()).fileName()); });
        return;
    }
    m_inFlight[key] = m_scheduler->schedule(retryDelays[nextIndex], [this, key, nextIndex] { attempt(key, nextIndex); });
}

QImage ArtworkStore::decodeThumbnail(const QUrl& url, int pixels)
{
    if (!url.isLocalFile())
        return {};
    // Whatever the name leads to (a FIFO or a device given a picture's name) costs one bounded read.
    std::variant<QByteArray, OutsideFile::Failure> read = OutsideFile::read(url.toLocalFile(), maxFileBytes, OutsideFile::Links::follow);
    auto* bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return {};
    QBuffer file(bytes);
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The size is checked before any pixels are decoded, and multiplied in 64 bits because an int
    // could overflow. At 4 bytes a pixel, 8192 × 8192 just passes.
    if (!full.isValid() || qint64(full.width()) * full.height() * 4 > allocationLimit)
        return {};
    // Only ever shrinks. A very thin picture could round to a side of 0, hence the minimum of 1:
    // 4000 × 10 at 128 becomes 128 × 1.
    if (std::max(full.width(), full.height()) > pixels)
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

} // namespace vesk
