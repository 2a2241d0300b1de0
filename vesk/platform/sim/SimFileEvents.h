#pragma once

#include "vesk/platform/FileEvents.h"

#include <memory>
#include <vector>

namespace vesk {

// Folder events fed by tests: deliver() calls the watch's callback on the calling thread.
class SimFileEvents final : public FileEvents {
public:
    struct Entry {
        QString folder;
        double coalesce = 0;
        Delivery deliver;
        ChangeDelivery deliverChanges;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> watches; // every watch made, stopped ones included
    bool refuse = false;

    std::unique_ptr<FolderWatch> watch(const QString& folder, double coalesce, Delivery deliver) override
    {
        return add(Entry{folder, coalesce, std::move(deliver), {}});
    }
    std::unique_ptr<FolderWatch> watchChanges(const QString& folder, double coalesce, ChangeDelivery deliver) override
    {
        return add(Entry{folder, coalesce, {}, std::move(deliver)});
    }

    int liveCount() const
    {
        int n = 0;
        for (const auto& w : watches)
            n += w->alive ? 1 : 0;
        return n;
    }
    // Hands the paths, as changes, to every live watch of `folder`.
    void deliver(const QString& folder, const QStringList& paths)
    {
        QList<FolderChange> changes;
        for (const QString& p : paths)
            changes.append(FolderChange{FolderChange::Kind::changed, p, 0});
        deliver(folder, changes);
    }
    // Hands the changes to every live watch of `folder`; path-only watches get the paths that exist.
    void deliver(const QString& folder, const QList<FolderChange>& changes)
    {
        QStringList paths;
        for (const FolderChange& c : changes)
            if ((c.kind == FolderChange::Kind::changed || c.kind == FolderChange::Kind::movedTo) && !paths.contains(c.path))
                paths << c.path;
        const auto snapshot = watches;
        for (const auto& w : snapshot) {
            if (!w->alive || w->folder != folder)
                continue;
            if (w->deliverChanges)
                w->deliverChanges(changes);
            else if (w->deliver && !paths.isEmpty())
                w->deliver(paths);
        }
    }

private:
    struct Handle final : FolderWatch {
        explicit Handle(std::shared_ptr<Entry> e) : entry(std::move(e)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };
    std::unique_ptr<FolderWatch> add(Entry e)
    {
        if (refuse)
            return nullptr;
        auto entry = std::make_shared<Entry>(std::move(e));
        watches.push_back(entry);
        return std::make_unique<Handle>(entry);
    }
};

} // namespace vesk
