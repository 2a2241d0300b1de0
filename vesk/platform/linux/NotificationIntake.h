#pragma once

#include "vesk/platform/linux/FreedesktopNotificationServer.h"

#include <QDBusConnection>
#include <QThread>

#include <deque>
#include <mutex>
#include <unordered_set>
#include <variant>
#include <vector>

namespace vesk {

// The bus side of the notification server. Qt hands a thread every call queued on its connection
// in one pass; here that pass runs on a thread of its own ("vesk.notify-intake"), which answers
// each Notify with its id at once (its texts made plain, its picture read) and queues it. The
// server's thread takes the queue a slice of time per turn of its loop, so however many calls
// wait, that loop keeps turning. CloseNotification goes through the same queue, so a close or a
// replacement of a notification still queued applies in the order it was asked.
//
// The ids are given here for both ways in (the bus and the server's own notify()): an id is in use
// from its answer until its notification closes.
class NotificationIntake final {
public:
    using Call = FreedesktopNotificationServer::Call;
    // Time the server's thread spends on the queue per turn of its loop, at least one call.
    static constexpr int sliceMilliseconds = 8;

    NotificationIntake(FreedesktopNotificationServer& server, QDBusConnection bus);
    // Stops the thread; what is still queued is dropped with the server.
    ~NotificationIntake();
    NotificationIntake(const NotificationIntake&) = delete;
    NotificationIntake& operator=(const NotificationIntake&) = delete;

    // The object to register on the bus: the adaptor's parent, living on the intake's thread once
    // it starts.
    QObject* front() const { return m_front; }
    void start();

    // Intake thread: queues the call and answers its id, or 0 once stopped.
    uint take(Call call);
    void takeClose(uint id);
    bool stopped() const;
    // Any thread: no calls are answered after this returns.
    void stop();

    // The id a call is answered with: the replaced one while it is in use, else a new one (kept
    // in use unless the call ends a call at once).
    uint giveID(uint replacesID, bool ending);
    // The server's thread shows a notification under `id` / closed it.
    void keepID(uint id);
    void releaseID(uint id);

    // A Notify, or the id of a CloseNotification.
    using Item = std::variant<Call, uint>;
    // What is queued, in the order it came.
    std::vector<Item> queued() const;

private:
    uint giveIDLocked(uint replacesID, bool ending);
    void pushLocked(Item item);
    void drain();
    void handle(Item& item);

    FreedesktopNotificationServer& m_server;
    QThread m_thread;
    QObject* m_front = nullptr;

    mutable std::mutex m_mutex;
    std::deque<Item> m_queue;
    bool m_drainPosted = false;
    bool m_stopped = false;
    uint m_lastID = 0;
    std::unordered_set<uint> m_inUse;
};

} // namespace vesk
