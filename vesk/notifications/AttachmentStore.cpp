#include "vesk/notifications/AttachmentStore.h"

namespace vesk {

void AttachmentStore::store(const QImage& image, const QString& key)
{
    // A re-stored key moves to the end instead of being listed twice: a second entry would later
    // evict the newer picture under the older entry and let the store grow past its bound.
    m_order.removeAll(key);
    m_order.append(key);
    QHash<QString, QImage> next = images.value();
    next.insert(key, image);
    while (next.size() > capacity && !m_order.isEmpty())
        next.remove(m_order.takeFirst());
    images.set(std::move(next));
}

} // namespace vesk
