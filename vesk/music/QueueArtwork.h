#pragma once

#include "vesk/core/Published.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vesk {

// Pictures of queued songs that a source delivers after listing its queue, by queue item id; the
// up-next rows observe `images`. One store for the whole run, owned by the music sources and handed
// to the views. Main thread only.
class QueueArtwork final {
public:
    // A store holding more than this many pictures is emptied before the next one goes in.
    static constexpr qsizetype maxImages = 60;

    const Published<QHash<QString, QByteArray>>& images() const { return m_images; }
    bool contains(const QString& id) const { return m_images.value().contains(id); }

    void store(const QString& id, const QByteArray& bytes)
    {
        QHash<QString, QByteArray> next = m_images.value().size() > maxImages ? QHash<QString, QByteArray>{} : m_images.value();
        next.insert(id, bytes);
        m_images.set(std::move(next));
    }

private:
    Published<QHash<QString, QByteArray>> m_images;
};

} // namespace vesk
