/*
 * Hands out QImages whose pixels live in pooled malloc buffers. make() takes the smallest idle
 * buffer that fits, or allocates one, and wraps it in an image with giveBack as its cleanup
 * function. Qt calls that when the last copy goes; the buffer is then sorted back into the pool,
 * and buffers are freed while the total is over the limit. The idle list and its byte count change
 * together under the pool's lock.
 */
#include "vesk/island/motion/RecycledImages.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace vesk {

namespace {

struct Buffer {
    uchar* data = nullptr;
    std::size_t capacity = 0;
};

struct Pool {
    std::mutex lock;
    std::vector<Buffer> idle; // smallest first
    std::size_t idleBytes = 0;
};

// Never destroyed: images in static caches may give their memory back at exit.
Pool& pool()
{
    static Pool* p = new Pool;
    return *p;
}

// Sizes that grow a little on every frame still fit a buffer taken a few frames earlier.
std::size_t capacityFor(std::size_t bytes)
{
    // A quarter of headroom, then up to the next 64 KiB: 100000 bytes become 125000, then 131072.
    constexpr std::size_t step = 64 * 1024;
    const std::size_t roomy = bytes + bytes / 4;
    return (roomy + step - 1) / step * step;
}

void giveBack(void* info)
{
    // `info` is the Buffer record from make(). Its memory passes to the pool by copy, so only the
    // record is deleted at the end.
    auto* buffer = static_cast<Buffer*>(info);
    Pool& p = pool();
    {
        std::lock_guard guard(p.lock);
        const auto at = std::lower_bound(p.idle.begin(), p.idle.end(), buffer->capacity,
                                         [](const Buffer& b, std::size_t c) { return b.capacity < c; });
        p.idle.insert(at, *buffer);
        p.idleBytes += buffer->capacity;
        // Over the limit: the smallest go first, so the next large image still finds its memory.
        while (p.idleBytes > RecycledImages::idleLimit && !p.idle.empty()) {
            p.idleBytes -= p.idle.front().capacity;
            std::free(p.idle.front().data);
            p.idle.erase(p.idle.begin());
        }
    }
    delete buffer;
}

} // namespace

QImage RecycledImages::make(const QSize& pixels, double dpr)
{
    const int w = std::max(1, pixels.width()), h = std::max(1, pixels.height());
    const qsizetype stride = qsizetype(w) * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(h);
    QImage image;
    if (bytes > largestRecycled) {
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    } else {
        auto* buffer = new Buffer;
        {
            Pool& p = pool();
            std::lock_guard guard(p.lock);
            // The list is sorted by capacity, so the first entry that is not too small is the
            // tightest fit.
            const auto fit = std::lower_bound(p.idle.begin(), p.idle.end(), bytes,
                                              [](const Buffer& b, std::size_t c) { return b.capacity < c; });
            if (fit != p.idle.end()) {
                *buffer = *fit;
                p.idleBytes -= fit->capacity;
                p.idle.erase(fit);
            }
        }
        if (!buffer->data) {
            buffer->capacity = capacityFor(bytes);
            buffer->data = static_cast<uchar*>(std::malloc(buffer->capacity));
        }
        // Without pool memory QImage tries its own allocation; should that fail too, the result is
        // a null image.
        if (!buffer->data) {
            delete buffer;
            image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        } else {
            image = QImage(buffer->data, w, h, stride, QImage::Format_ARGB32_Premultiplied, giveBack, buffer);
        }
    }
    image.setDevicePixelRatio(dpr > 0 ? dpr : 1.0);
    return image;
}

QImage RecycledImages::transparent(const QSize& pixels, double dpr)
{
    QImage image = make(pixels, dpr);
    // A recycled buffer still holds the pixels of its previous image.
    image.fill(Qt::transparent);
    return image;
}

std::size_t RecycledImages::idleBytes()
{
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    return p.idleBytes;
}

} // namespace vesk
