#include "vesk/platform/linux/NotificationIntake.h"

#include "vesk/platform/linux/NotificationsAdaptor.h"

#include <QCoreApplication>
#include <QElapsedTimer>


namespace vesk {

NotificationIntake::NotificationIntake(FreedesktopNotificationServer& server, QDBusConnection bus)
    : m_server(server)
{
    m_front = new QObject;
    new NotificationsAdaptor(this, &server, std::move(bus));
    m_thread.setObjectName(QStringLiteral("vesk.notify-intake"));
    m_front->moveToThread(&m_thread);
}

NotificationIntake::~NotificationIntake()
{
    stop();
    if (m_thread.isRunning()) {
        // Back to this thread before its own ends, so it is deleted where it lives.
        QThread* here = QThread::currentThread();
        QMetaObject::invokeMethod(m_front, [front = m_front, here] { front->moveToThread(here); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_front;
}

void NotificationIntake::start()
{
    m_thread.start();
}

uint NotificationIntake::answer(Call& call)
{
    std::lock_guard lock(m_mutex);
    return answerLocked(call);
}

uint NotificationIntake::answerLocked(Call& call)
{
    const bool ending = call.ending();
    if (ending || call.replacesID == 0 || !m_inUse.count(call.replacesID)) {
        do {
            ++m_lastID;
        } while (m_lastID == 0 || m_inUse.count(m_lastID));
        call.id = m_lastID;
    } else {
        call.id = call.replacesID;
    }
    if (ending)
        return call.id;
    m_inUse.insert(call.id);
    // A call alert is the call side's, and what it replaced no longer waits.
    if (call.category == QLatin1String("call") || call.category == QLatin1String("call.incoming")) {
        m_taken.erase(call.id);
        dropUnreadLocked(call.id);
        return call.id;
    }
    if (!m_taken.count(call.id))
        waitLocked(call);
    return call.id;
}

void NotificationIntake::waitLocked(const Call& call)
{
    UnreadList::Entry entry{{call.key, call.app, call.summary, call.body, call.answeredAt}, UnreadList::appKey(call)};
    const auto [place, added] = m_unreadPlace.try_emplace(call.id, m_nextPlace);
    if (added)
        ++m_nextPlace;
    else
        forgetAppLocked(m_unread.entries.value(place->second).app);
    ++m_unread.appCounts[entry.app];
    m_unread.entries.insert(place->second, std::move(entry));
}

void NotificationIntake::forgetAppLocked(const UnreadList::AppKey& app)
{
    if (--m_unread.appCounts[app] <= 0)
        m_unread.appCounts.remove(app);
}

void NotificationIntake::dropUnreadLocked(uint id)
{
    const auto place = m_unreadPlace.find(id);
    if (place == m_unreadPlace.end())
        return;
    const auto entry = m_unread.entries.find(place->second);
    forgetAppLocked(entry->app);
    m_unread.entries.erase(entry);
    m_unreadPlace.erase(place);
}

void NotificationIntake::shownAnew(const Call& call)
{
    // Whatever is still queued for it decided already (a later call waits, a close took it away).
    std::lock_guard lock(m_mutex);
    if (!m_taken.count(call.id) && !m_queued.count(call.id) && !m_unreadPlace.count(call.id))
        waitLocked(call);
}

void NotificationIntake::keepID(uint id)
{
    std::lock_guard lock(m_mutex);
    m_inUse.insert(id);
}

void NotificationIntake::readerTook(uint id)
{
    std::lock_guard lock(m_mutex);
    m_taken.insert(id);
    dropUnreadLocked(id);
}

void NotificationIntake::closed(uint id)
{
    std::lock_guard lock(m_mutex);
    m_inUse.erase(id);
    m_taken.erase(id);
    // A replacement still queued is shown anew under the same id, and waits.
    if (!m_queued.count(id))
        dropUnreadLocked(id);
}

NotificationIntake::UnreadList NotificationIntake::unread() const
{
    std::lock_guard lock(m_mutex);
    return m_unread;
}

uint NotificationIntake::take(Call call)
{
    // The id and the place in the queue are given together, so the queue holds calls in the
    // order their ids were answered.
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return 0;
    const uint id = answerLocked(call);
    pushLocked(std::move(call));
    return id;
}

void NotificationIntake::takeClose(uint id)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return;
    m_taken.erase(id);
    dropUnreadLocked(id);
    pushLocked(id);
}

uint NotificationIntake::idOf(const Item& item)
{
    const Call* call = std::get_if<Call>(&item);
    return call ? call->id : std::get<uint>(item);
}

void NotificationIntake::pushLocked(Item item)
{
    ++m_queued[idOf(item)];
    m_queue.push_back(std::move(item));
    if (!m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(&m_server, [this] { drain(); }, Qt::QueuedConnection);
    }
}

bool NotificationIntake::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void NotificationIntake::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
}

void NotificationIntake::drain()
{
    // What was answered since the last turn is news for whoever keeps the unread.
    if (m_server.onUnreadChanged)
        m_server.onUnreadChanged();
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        Item item;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) {
                m_drainPosted = false;
                break;
            }
            item = std::move(m_queue.front());
            m_queue.pop_front();
            if (const auto queued = m_queued.find(idOf(item)); --queued->second == 0)
                m_queued.erase(queued);
        }
        handle(item);
        if (slice.elapsed() >= sliceMilliseconds) {
            // The rest at the next turn: whatever else waits on this thread runs first.
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                m_drainPosted = false;
            else
                QMetaObject::invokeMethod(&m_server, [this] { drain(); }, Qt::QueuedConnection);
            break;
        }
    }
    m_server.announceCreated();
}

void NotificationIntake::handle(Item& item)
{
    if (Call* call = std::get_if<Call>(&item))
        m_server.present(std::move(*call));
    else
        m_server.closeNotification(std::get<uint>(item));
}


} // namespace vesk
