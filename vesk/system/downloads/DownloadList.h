#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/SystemEventRecords.h"

#include <QList>

#include <optional>

namespace vesk {

// The downloads of the current batch, in the order they were first reported: written by the
// download controller, read by the download views.
class DownloadList {
public:
    struct Item {
        DownloadInfo info;
        bool done = false; // a finish was seen; stays true

        bool operator==(const Item&) const = default;
    };

    Published<QList<Item>>& items() { return m_items; }
    const Published<QList<Item>>& items() const { return m_items; }

    // Replaces the download's info (keeping `done` once set) or appends it.
    void upsert(const DownloadInfo& info, bool finished);
    void remove(const QString& id);
    void clear();

    // False for an empty list.
    bool allDone() const;
    // The share of finished downloads; none before the first finishes.
    std::optional<double> doneFraction() const;

private:
    Published<QList<Item>> m_items;
};

} // namespace vesk
