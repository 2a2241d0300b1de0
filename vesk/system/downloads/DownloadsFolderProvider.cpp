#include "vesk/system/downloads/DownloadsFolderProvider.h"

#include "vesk/core/FileLocations.h"
#include "vesk/core/MainThread.h"

namespace vesk {

DownloadsFolderProvider::DownloadsFolderProvider(FileEvents& events, std::shared_ptr<Scheduler> queue, Clock now,
                                                 QString folder)
    : m_events(events), m_queue(std::move(queue)), m_now(std::move(now)), m_folder(std::move(folder))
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
    s.method = QStringLiteral("Downloads folder (in-progress files)");
    s.missingPermissions = {Permission::folder(Permission::Folder::downloads)};
    return s;
}

void DownloadsFolderProvider::start(EventSink sink)
{
    stop();
    m_emit = std::move(sink);
    m_context = std::make_unique<QObject>();
    QObject* context = m_context.get();
    // The watcher works on the main thread: a listing of one folder per batch of changes is short.
    // Its events still reach the registry at the next turn, never inside the call that caused them.
    m_watcher = std::make_unique<DownloadWatcher>(
        m_folder.isEmpty() ? FileLocations::downloadDir() : m_folder,
        [this, context](const SystemEvent& event) {
            postToMain(context, [this, event] {
                if (m_emit)
                    m_emit(event);
            });
        },
        m_queue, m_now);
    m_watcher->start(m_events, [context](std::function<void()> work) { postToMain(context, std::move(work)); });
}

void DownloadsFolderProvider::stop()
{
    // Work still queued for this watcher dies with its context.
    m_context.reset();
    m_watcher.reset();
    m_emit = nullptr;
}

} // namespace vesk
