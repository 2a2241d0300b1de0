#pragma once

#include "vesk/core/CapabilityProvider.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/FileEvents.h"
#include "vesk/system/downloads/DownloadWatcher.h"

#include <QObject>

#include <memory>

namespace vesk {

// The downloads capability: follows the download folder's partial files and reports their
// progress, finish and cancellation on the main thread.
class DownloadsFolderProvider final : public CapabilityProvider {
public:
    // `folder` empty: the user's download folder, read at each start.
    DownloadsFolderProvider(FileEvents& events, std::shared_ptr<Scheduler> queue, Clock now = systemClock(),
                            QString folder = {});
    ~DownloadsFolderProvider() override;

    QString id() const override { return QStringLiteral("fs.downloads-folder"); }
    ImplementationPath path() const override { return ImplementationPath::filesystem; }
    std::set<Capability> capabilities() const override { return {Capability::downloads}; }

    CapabilityState state(Capability capability) const override;
    void start(EventSink sink) override;
    void stop() override;

    DownloadWatcher* watcher() const { return m_watcher.get(); }

private:
    FileEvents& m_events;
    std::shared_ptr<Scheduler> m_queue;
    Clock m_now;
    QString m_folder;
    EventSink m_emit;
    std::unique_ptr<DownloadWatcher> m_watcher;
    // Folder changes and events hop to the main thread with this as their context, so none runs
    // after the watcher it was meant for.
    std::unique_ptr<QObject> m_context;
};

} // namespace vesk
