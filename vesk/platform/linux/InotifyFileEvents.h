#pragma once

#include "vesk/platform/FileEvents.h"

#include <QObject>
#include <QThread>

namespace vesk {

// Folder changes from inotify (created, moved, written, attributes changed, removed), read and delivered
// on one watcher thread shared by all watches of this object. Every watch must be destroyed before
// this object.
class InotifyFileEvents final : public FileEvents {
public:
    InotifyFileEvents();
    ~InotifyFileEvents() override;

    std::unique_ptr<FolderWatch> watch(const QString& folder, double coalesce, Delivery deliver) override;
    std::unique_ptr<FolderWatch> watchChanges(const QString& folder, double coalesce, ChangeDelivery deliver) override;

private:
    std::unique_ptr<FolderWatch> start(const QString& folder, double coalesce, quint32 mask, ChangeDelivery deliver);

    QThread m_thread;
    QObject m_context; // lives on m_thread: where watches are made
};

} // namespace vesk
