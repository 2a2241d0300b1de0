#pragma once

#include "vesk/core/CapabilityProvider.h"
#include "vesk/core/Clock.h"
#include "vesk/core/SerialQueue.h"
#include "vesk/platform/FileEvents.h"
#include "vesk/system/downloads/DownloadWatcher.h"

#include <functional>
#include <memory>

namespace vesk {

// The downloads capability: follows the download folder's partial files and reports their
// progress, finish and cancellation on the main thread. The watcher lists the folder, reads its
// bundles and keeps its timers on its own serial queue; the main thread only receives events.
class DownloadsFolderProvider final : public CapabilityProvider {
public:
    // `folder` empty: the user's download folder, read at each start. `now` and `created` are
    // called on the watcher's queue.
    DownloadsFolderProvider(FileEvents& events, Clock now = systemClock(), QString folder = {},
                            DownloadWatcher::CreationDate created = DownloadWatcher::birthOrChangeTime);
    ~DownloadsFolderProvider() override;

    QString id() const override { return QStringLiteral("fs.downloads-folder"); }
    ImplementationPath path() const override { return ImplementationPath::filesystem; }
    std::set<Capability> capabilities() const override { return {Capability::downloads}; }

    CapabilityState state(Capability capability) const override;
    void start(EventSink sink) override;
    void stop() override;

    // Runs `job` with the running watcher (none when stopped) on the watcher's queue, once the
    // work queued before it is done, and waits for it.
    void syncWithWatcher(const std::function<void(DownloadWatcher*)>& job);

private:
    FileEvents& m_events;
    Clock m_now;
    QString m_folder;
    DownloadWatcher::CreationDate m_created;
    EventSink m_emit;
    // Made at start; used and ended on the queue.
    std::shared_ptr<DownloadWatcher> m_watcher;
    // Events posted to the main thread are delivered only while this lives (it ends at stop).
    std::shared_ptr<int> m_delivering;
    // Last: its destructor runs the watcher's end before anything else of the provider goes.
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace vesk
