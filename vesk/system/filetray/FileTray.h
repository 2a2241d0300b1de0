#pragma once

#include "vesk/core/Published.h"

#include <QHash>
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
// followed: an item whose path no longer exists is left out once that is known.
class FileTray {
public:
    struct Item {
        // What a look at the file found. Taken off the main thread where the tray has one, since a
        // file on a share that stops answering makes any look wait for good; none until then.
        struct Look {
            bool directory = false;
            // A folder's visible entries ("1 item", "3 items"), else the file's size.
            QString subtitle;
            bool operator==(const Look&) const = default;
        };

        QUuid id;  // fresh on every add and every load; never stored
        QUrl url;  // a local file URL, as it was added
        std::optional<Look> look = std::nullopt;

        // From the look: never the file system.
        bool isDirectory() const { return look && look->directory; }
        QString subtitle() const { return look ? look->subtitle : QString(); }

        // Looks at the file at `path`; none when nothing is there. Any thread; may wait on the file
        // system for as long as it does.
        static std::optional<Look> lookAt(const QString& path);

        bool operator==(const Item&) const = default;
    };

    // Runs `work` off the main thread, then `done` on the main thread.
    using OffMainThread = std::function<void(std::function<void()> work, std::function<void()> done)>;

    // Loads the stored items; reading never writes. With `offMainThread` the stored items are
    // listed at once, as the last run held them, and whether each still exists (a full tray holds
    // tens of thousands) and what it is are looked at there: once that is done the vanished ones go
    // and the others take their looks. A look that never ends (a share that does not answer) keeps
    // them listed as they were; nothing waits for it. Files added are looked at the same way.
    explicit FileTray(Defaults& defaults, OffMainThread offMainThread = {});

    Published<QList<Item>>& items() { return m_items; }
    const Published<QList<Item>>& items() const { return m_items; }

    // Appends the local files not already held (compared by their clean absolute paths), each as
    // its own change, then stores the list.
    void add(const QList<QUrl>& urls);
    void remove(const QUuid& id);
    void clear();

private:
    using Looks = QHash<QUuid, std::optional<Item::Look>>;
    void store();
    // Takes looks in for the items still held; with `dropMissing`, those found missing go.
    void takeLooks(const Looks& looks, bool dropMissing);
    // Looks at the items off the main thread (here without one).
    void lookAt(const QList<Item>& items, bool dropMissing);

    Defaults& m_defaults;
    OffMainThread m_offMainThread;
    Published<QList<Item>> m_items;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vesk
