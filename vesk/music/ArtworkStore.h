#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QUrl>

#include <unordered_map>
#include <memory>
#include <optional>

namespace vesk {

class BackgroundReads;

// One cache of decoded pictures for the views, keyed by the picture's URL and a pixel bucket.
// Pictures are decoded straight to a thumbnail no larger than the bucket, on a background queue,
// with a few retries (a file may still be being written); each image is published as it arrives.
// Entries are never removed. Main thread only, apart from the decoding.
class ArtworkStore final {
public:
    struct Key {
        QUrl url;
        int pixels = 0;
        bool operator==(const Key&) const = default;
    };

    // The waits before each of the six attempts of one load, in seconds.
    static constexpr double retryDelays[] = {0, 0.15, 0.3, 0.6, 1.2, 2.4};
    // Pictures whose full decoded size would pass this many bytes are refused unread.
    static constexpr qint64 allocationLimit = 256ll * 1024 * 1024;
    // Picture files larger than this are not read.
    static constexpr qint64 maxFileBytes = 256ll * 1024 * 1024;

    explicit ArtworkStore(std::shared_ptr<Scheduler> scheduler);
    ~ArtworkStore();
    ArtworkStore(const ArtworkStore&) = delete;
    ArtworkStore& operator=(const ArtworkStore&) = delete;

    Published<QHash<Key, QImage>>& images() { return m_images; }

    // The bucket for a view of this size in points: a multiple of 64 above twice its larger side.
    static int pixels(const QSizeF& pointSize);
    std::optional<QImage> cachedImage(const QUrl& url, const QSizeF& pointSize) const;
    // Of the images of this URL, the one of the largest bucket.
    std::optional<QImage> bestImage(const QUrl& url) const;
    // Makes sure the image for (url, bucket of size) gets loaded; a key loaded or loading is left alone.
    void load(const QUrl& url, const QSizeF& pointSize);

    // Decodes a local picture to at most `pixels` on its larger side, honouring its orientation;
    // a null image for anything that is not a readable picture within the allocation limit.
    static QImage decodeThumbnail(const QUrl& url, int pixels);

    bool isLoading(const Key& key) const { return m_inFlight.count(key) > 0; }

private:
    void attempt(const Key& key, std::size_t index);
    void decoded(const Key& key, std::size_t index, const QImage& image);

    std::shared_ptr<Scheduler> m_scheduler;
    Published<QHash<Key, QImage>> m_images;
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept { return qHashMulti(0, key.url, key.pixels); }
    };
    std::unordered_map<Key, ScheduledWork, KeyHash> m_inFlight; // the pending retry of each key being loaded
    std::unique_ptr<BackgroundReads> m_reads;
};

inline size_t qHash(const ArtworkStore::Key& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.url, key.pixels);
}

} // namespace vesk
