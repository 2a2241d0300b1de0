#pragma once

#include "vesk/platform/FileEvents.h"

#include <QObject>
#include <QThread>

namespace vesk {

// Folder changes from inotify (created, moved in, written, attributes changed), read and delivered
// on one watcher thread shared by all watches of this object. Every watch must be destroyed before
// this object.
class InotifyFileEvents final : public FileEvents {
public:
    InotifyFileEvents();
    ~InotifyFileEvents() override;

    std::unique_ptr<FolderWatch> watch(const QString& folder, double coalesce, Delivery deliver) override;

private:
    QThread m_thread;
    QObject m_context; // lives on m_thread: where watches are made
};

} // namespace vesk
