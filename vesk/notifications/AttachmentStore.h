#pragma once

#include "vesk/core/Published.h"

#include <QHash>
#include <QImage>
#include <QStringList>

namespace vesk {

// The pictures captured from notifications, by key (the activity's id), at most `capacity` of
// them: storing beyond that evicts the oldest key. The pill and the card observe `images`. One
// instance, owned by the composition root. Main thread only.
class AttachmentStore final {
public:
    static constexpr qsizetype capacity = 40;

    Published<QHash<QString, QImage>> images;
    // Keys in the order they were last stored, oldest first; one entry per key.
    const QStringList& order() const { return m_order; }

    void store(const QImage& image, const QString& key);

private:
    QStringList m_order;
};

} // namespace vesk
