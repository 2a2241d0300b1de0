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

uint NotificationIntake::giveID(uint replacesID, bool ending)
{
    std::lock_guard lock(m_mutex);
    return giveIDLocked(replacesID, ending);
}

uint NotificationIntake::giveIDLocked(uint replacesID, bool ending)
{
    if (!ending && replacesID != 0 && m_inUse.count(replacesID))
        return replacesID;
    do {
        ++m_lastID;
    } while (m_lastID == 0 || m_inUse.count(m_lastID));
    if (!ending)
        m_inUse.insert(m_lastID);
    return m_lastID;
}

void NotificationIntake::keepID(uint id)
{
    std::lock_guard lock(m_mutex);
    m_inUse.insert(id);
}

void NotificationIntake::releaseID(uint id)
{
    std::lock_guard lock(m_mutex);
    m_inUse.erase(id);
}

uint NotificationIntake::take(Call call)
{
    // The id and the place in the queue are given together, so the queue holds calls in the
    // order their ids were answered.
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return 0;
    call.id = giveIDLocked(call.replacesID, call.ending());
    const uint id = call.id;
    pushLocked(std::move(call));
    return id;
}

void NotificationIntake::takeClose(uint id)
{
    std::lock_guard lock(m_mutex);
    if (!m_stopped)
        pushLocked(id);
}

void NotificationIntake::pushLocked(Item item)
{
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

std::vector<NotificationIntake::Item> NotificationIntake::queued() const
{
    std::lock_guard lock(m_mutex);
    return {m_queue.cbegin(), m_queue.cend()};
}

} // namespace vesk
