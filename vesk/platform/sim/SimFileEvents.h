#pragma once

#include "vesk/platform/FileEvents.h"

#include <QHash>

#include <memory>

namespace vesk {

// Folder events fed by tests: deliver() calls the watch's callback on the calling thread.
class SimFileEvents final : public FileEvents {
public:
    struct Entry {
        QString folder;
        double coalesce = 0;
        Delivery deliver;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> watches; // every watch made, stopped ones included
    bool refuse = false;

    std::unique_ptr<FolderWatch> watch(const QString& folder, double coalesce, Delivery deliver) override
    {
        if (refuse)
            return nullptr;
        auto entry = std::make_shared<Entry>(Entry{folder, coalesce, std::move(deliver)});
        watches.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    int liveCount() const
    {
        int n = 0;
        for (const auto& w : watches)
            n += w->alive ? 1 : 0;
        return n;
    }
    // Hands the paths to every live watch of `folder`.
    void deliver(const QString& folder, const QStringList& paths)
    {
        const auto snapshot = watches;
        for (const auto& w : snapshot)
            if (w->alive && w->folder == folder)
                w->deliver(paths);
    }

private:
    struct Handle final : FolderWatch {
        explicit Handle(std::shared_ptr<Entry> e) : entry(std::move(e)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };
};

} // namespace vesk
