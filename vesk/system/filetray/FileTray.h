#pragma once

#include "vesk/core/Published.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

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

    // Runs `work` off the main thread, then `done` on the main thread.
    using OffMainThread = std::function<void(std::function<void()> work, std::function<void()> done)>;

    // Loads the stored items; reading never writes. With `offMainThread`, whether each stored file
    // still exists is looked at there (a full tray holds tens of thousands), and the items join the
    // list when that is done: first, before the files added meanwhile, a file added again counting
    // once. Meanwhile a store keeps the unchecked paths, and clear() drops them.
    explicit FileTray(Defaults& defaults, OffMainThread offMainThread = {});

    Published<QList<Item>>& items() { return m_items; }
    const Published<QList<Item>>& items() const { return m_items; }

    // Appends the local files not already held (compared by their clean absolute paths), each as
    // its own change, then stores the list.
    void add(const QList<QUrl>& urls);
    void remove(const QUuid& id);
    void clear();

private:
    void store();
    void restored(const QStringList& existing);

    Defaults& m_defaults;
    Published<QList<Item>> m_items;
    std::optional<QStringList> m_unchecked; // stored paths whose check is under way
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vesk
