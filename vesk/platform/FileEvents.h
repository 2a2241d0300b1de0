#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vesk {

// A folder being watched; destroying it stops delivery (no callback runs after the destructor
// returns, unless the destructor runs inside that callback).
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
};

// One change of a folder's entries. A rename within the folder is a movedFrom and a movedTo that
// share a non-zero cookie; overflow means changes were lost and the folder must be read again.
struct FolderChange {
    enum class Kind { changed, movedFrom, movedTo, removed, overflow };
    Kind kind = Kind::changed;
    QString path = {}; // full path; empty for overflow
    quint32 cookie = 0;

    bool operator==(const FolderChange&) const = default;
};

// Changes to the entries of one folder. The first change after a quiet spell is delivered at once;
// later ones within `coalesce` seconds are gathered and delivered together. Deliveries run on the
// backend's own watcher thread (never the main thread).
class FileEvents {
public:
    // The full paths of entries created, renamed into, written or touched.
    using Delivery = std::function<void(const QStringList& paths)>;
    // Every change, removals and renames out included, in the order they happened.
    using ChangeDelivery = std::function<void(const QList<FolderChange>& changes)>;

    virtual ~FileEvents() = default;
    // None when the folder cannot be watched (it does not exist, or the system refuses).
    virtual std::unique_ptr<FolderWatch> watch(const QString& folder, double coalesce, Delivery deliver) = 0;
    virtual std::unique_ptr<FolderWatch> watchChanges(const QString& folder, double coalesce,
                                                      ChangeDelivery deliver) = 0;
};

} // namespace vesk
