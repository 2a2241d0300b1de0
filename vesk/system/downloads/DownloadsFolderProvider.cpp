#include "vesk/system/downloads/DownloadsFolderProvider.h"

#include "vesk/core/FileLocations.h"
#include "vesk/core/MainThread.h"

namespace vesk {

DownloadsFolderProvider::DownloadsFolderProvider(FileEvents& events, Clock now, QString folder,
                                                 DownloadWatcher::CreationDate created)
    : m_events(events),
      m_now(std::move(now)),
      m_folder(std::move(folder)),
      m_created(std::move(created)),
      m_queue(std::make_unique<SerialQueue>("vesk.downloads-watcher"))
{
}

DownloadsFolderProvider::~DownloadsFolderProvider() { stop(); }

CapabilityState DownloadsFolderProvider::state(Capability) const
{
    CapabilityState s;
    s.capability = Capability::downloads;
    s.status = CapabilityStatus::available;
    s.path = ImplementationPath::filesystem;
    s.providerID = id();
    // No folder here is gated: nothing asks before the Downloads folder is listed.
    s.method = QStringLiteral("Downloads folder (in-progress files)");
    return s;
}

void DownloadsFolderProvider::start(EventSink sink)
{
    stop();
    m_emit = std::move(sink);
    m_delivering = std::make_shared<int>(0);
    // Events hop to the main thread and are delivered there only while this start lasts; they
    // reach the registry at a later turn, never inside the call that caused them.
    auto watcher = std::make_shared<DownloadWatcher>(
        m_folder.isEmpty() ? FileLocations::downloadDir() : m_folder,
        [this, delivering = std::weak_ptr<int>(m_delivering)](const SystemEvent& event) {
            postToMain([this, delivering, event] {
                if (delivering.lock() && m_emit)
                    m_emit(event);
            });
        },
        *m_queue, m_now, m_created);
    m_watcher = watcher;
    SerialQueue* queue = m_queue.get();
    // Folder changes come on the file-events thread; each is handled on the queue, and not at all
    // once this watcher has ended there.
    m_queue->async([&events = m_events, watcher, queue] {
        watcher->start(events, [queue, weak = std::weak_ptr<DownloadWatcher>(watcher)](std::function<void()> work) {
            queue->async([weak, work = std::move(work)] {
                if (const auto alive = weak.lock())
                    work();
            });
        });
    });
}

void DownloadsFolderProvider::stop()
{
    m_delivering.reset();
    m_emit = nullptr;
    // The watcher stops and ends on its queue, after the work already queued for it.
    if (m_watcher) {
        m_queue->async([watcher = std::move(m_watcher)]() mutable {
            watcher->stop();
            watcher.reset();
        });
    }
}

void DownloadsFolderProvider::syncWithWatcher(const std::function<void(DownloadWatcher*)>& job)
{
    const std::shared_ptr<DownloadWatcher> watcher = m_watcher; // ends on the queue, not in here
    m_queue->sync([&] { job(watcher.get()); });
}

} // namespace vesk
