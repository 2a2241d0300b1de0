#pragma once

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

// Changes to the entries of one folder. The first change after a quiet spell is delivered at once;
// later ones within `coalesce` seconds are gathered and delivered together. Each delivery lists the
// full paths of entries created, renamed into, written or touched, and runs on the backend's own
// watcher thread (never the main thread).
class FileEvents {
public:
    using Delivery = std::function<void(const QStringList& paths)>;

    virtual ~FileEvents() = default;
    // None when the folder cannot be watched (it does not exist, or the system refuses).
    virtual std::unique_ptr<FolderWatch> watch(const QString& folder, double coalesce, Delivery deliver) = 0;
};

} // namespace vesk
