#pragma once

#include "vesk/core/Published.h"

#include <QList>
#include <QUrl>
#include <QUuid>

namespace vesk {

class Defaults;

// The files the user dropped on the island to keep at hand, in the order they came, kept across
// launches as one absolute path (UTF-8) per item under "fileTray.bookmarks". A moved file is not
// followed: an item whose path no longer exists is left out at the next launch.
class FileTray {
public:
    struct Item {
        QUuid id;  // fresh on every add and every load; never stored
        QUrl url;  // a local file URL, as it was added

        bool isDirectory() const;
        // A folder's visible entries ("1 item", "3 items"), else the file's size.
        QString subtitle() const;

        bool operator==(const Item&) const = default;
    };

    // Loads the stored items; reading never writes.
    explicit FileTray(Defaults& defaults);

    Published<QList<Item>>& items() { return m_items; }
    const Published<QList<Item>>& items() const { return m_items; }

    // Appends the local files not already held (compared by their clean absolute paths), each as
    // its own change, then stores the list.
    void add(const QList<QUrl>& urls);
    void remove(const QUuid& id);
    void clear();

private:
    void store();

    Defaults& m_defaults;
    Published<QList<Item>> m_items;
};

} // namespace vesk
