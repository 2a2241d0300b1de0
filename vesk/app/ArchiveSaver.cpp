#include "vesk/app/ArchiveSaver.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/SerialQueue.h"

#include <mutex>
#include <optional>

namespace vesk {

// What one save writes, as taken on the main thread: the lists are shared copies until they are
// sorted out where the save runs.
struct ArchiveSaver::Lists {
    QList<Activity> live, history, pushedOut;
    Unread unread;
    Save save; // as it was when the lists were taken

    void write() const
    {
        save(currentEntries(live), earlierEntries(history) + earlierEntries({pushedOut.crbegin(), pushedOut.crend()}),
             unread ? unread() : Unreads());
    }
};

// The newest lists waiting for the writer queue; lists taken replace any still waiting.
struct ArchiveSaver::Writer {
    std::mutex mutex;
    std::optional<Lists> waiting;
    bool queued = false;
};

ArchiveSaver::ArchiveSaver(ActivityManager& manager, Save save, std::shared_ptr<Scheduler> scheduler, Writes writes)
    : m_manager(manager)
    , m_save(std::move(save))
    , m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainQueueScheduler>())
{
    if (writes == Writes::onQueue) {
        m_writer = std::make_shared<Writer>();
        m_writeQueue = std::make_unique<SerialQueue>("vesk.archive-save");
    }
    // Published values announce before they are stored: keep our own copy of each announced list.
    m_liveSubscription = manager.activities().subscribe([this](const QList<Activity>& live) {
        m_live = live;
        changed();
    });
    m_historySubscription = manager.history().subscribe([this](const QList<Activity>& history) {
        m_history = history;
        changed();
    });
    // Each value is one pruning's entries, newer than any pushed out before.
    m_pushedOutSubscription = manager.pushedOut().subscribe([this](const QList<Activity>& pushedOut) {
        if (pushedOut.isEmpty())
            return;
        for (auto it = pushedOut.crbegin(); it != pushedOut.crend(); ++it)
            m_pushedOut.append(*it);
        changed();
    });
}

ArchiveSaver::~ArchiveSaver() = default;

void ArchiveSaver::changed()
{
    m_debounce = m_scheduler->schedule(debounceSeconds, [this] { saveNow(); });
    if (!m_deadline.isPending())
        m_deadline = m_scheduler->schedule(maxWaitSeconds, [this] { saveNow(); });
}

void ArchiveSaver::flush()
{
    if (m_debounce.isPending())
        saveNow();
    if (m_writeQueue)
        m_writeQueue->sync([] {});
}

void ArchiveSaver::saveNow()
{
    // Changes of this turn not yet announced belong to this save: a notification a reader just
    // took is no longer unread.
    m_manager.announceGathered();
    // Waiting steps no longer apply; the next change starts a new wait.
    m_debounce.cancel();
    m_deadline.cancel();
    // What an earlier day pushed out is no longer the archive's.
    const QDate today = QDate::currentDate();
    m_pushedOut.removeIf([&](const Activity& a) { return a.createdAt.toLocalTime().date() != today; });
    if (!m_save && !m_chooseSave)
        return;
    Lists lists{m_live, m_history, m_pushedOut, m_takeUnread ? m_takeUnread() : Unread(), m_chooseSave ? m_chooseSave() : m_save};
    if (!lists.save)
        return;
    if (!m_writeQueue) {
        lists.write();
        return;
    }
    std::lock_guard lock(m_writer->mutex);
    m_writer->waiting = std::move(lists);
    if (m_writer->queued)
        return;
    m_writer->queued = true;
    m_writeQueue->async([writer = m_writer] {
        for (;;) {
            Lists next;
            {
                std::lock_guard held(writer->mutex);
                if (!writer->waiting) {
                    writer->queued = false;
                    return;
                }
                next = std::move(*writer->waiting);
                writer->waiting.reset();
            }
            next.write();
        }
    });
}

QList<Activity> ArchiveSaver::currentEntries(const QList<Activity>& live)
{
    QList<Activity> out;
    for (const Activity& a : live) {
        if (a.kind != ActivityKind::call && a.kind != ActivityKind::notification)
            continue;
        const auto c = a.state.kind();
        if (c == ActivityState::Case::idle || c == ActivityState::Case::dismissed || c == ActivityState::Case::expired)
            continue;
        out << a;
    }
    return out;
}

QList<Activity> ArchiveSaver::earlierEntries(const QList<Activity>& history)
{
    QList<Activity> out;
    for (const Activity& a : history) {
        const auto c = a.state.kind();
        if (c == ActivityState::Case::dismissed || c == ActivityState::Case::expired)
            out << a;
    }
    return out;
}

} // namespace vesk
