#include "vesk/music/ArtworkStore.h"

#include "vesk/core/MainThread.h"
#include "vesk/core/Trace.h"
#include "vesk/core/TextSafety.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace vesk {

ArtworkStore::ArtworkStore(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler)), m_queue(std::make_unique<SerialQueue>("vesk.artwork"))
{
}

ArtworkStore::~ArtworkStore()
{
    // Let queued decodes finish before the context they report to goes.
    m_queue.reset();
}

int ArtworkStore::pixels(const QSizeF& pointSize)
{
    const double side = std::max(pointSize.width(), pointSize.height());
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
    m_inFlight.emplace(key, ScheduledWork());
    attempt(key, 0);
}

void ArtworkStore::attempt(const Key& key, std::size_t index)
{
    m_queue->async([this, key, index] {
        const QImage image = decodeThumbnail(key.url, key.pixels);
        postToMain(&m_mainContext, [this, key, index, image] { decoded(key, index, image); });
    });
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
    QImageReader reader(url.toLocalFile());
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!full.isValid() || qint64(full.width()) * full.height() * 4 > allocationLimit)
        return {};
    if (std::max(full.width(), full.height()) > pixels)
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

} // namespace vesk
