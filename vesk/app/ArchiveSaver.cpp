#include "vesk/app/ArchiveSaver.h"

#include "vesk/core/ActivityManager.h"

namespace vesk {

ArchiveSaver::ArchiveSaver(ActivityManager& manager, Save save, std::shared_ptr<Scheduler> scheduler)
    : m_save(std::move(save)), m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainQueueScheduler>())
{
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
}

void ArchiveSaver::saveNow()
{
    // Waiting steps no longer apply; the next change starts a new wait.
    m_debounce.cancel();
    m_deadline.cancel();
    // What an earlier day pushed out is no longer the archive's.
    const QDate today = QDate::currentDate();
    m_pushedOut.removeIf([&](const Activity& a) { return a.createdAt.toLocalTime().date() != today; });
    if (m_save)
        m_save(currentEntries(m_live), earlierEntries(m_history) + earlierEntries({m_pushedOut.crbegin(), m_pushedOut.crend()}));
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
