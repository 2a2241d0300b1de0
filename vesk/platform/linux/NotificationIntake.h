#pragma once

#include "vesk/platform/linux/FreedesktopNotificationServer.h"

#include <QDBusConnection>
#include <QThread>

#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace vesk {

// The bus side of the notification server. Qt hands a thread every call queued on its connection
// in one pass; here that pass runs on a thread of its own ("vesk.notify-intake"), which answers
// each Notify with its id at once (its texts made plain, its picture read) and queues it. The
// server's thread takes the queue a slice of time per turn of its loop, so however many calls
// wait, that loop keeps turning. CloseNotification goes through the same queue, so a close or a
// replacement of a notification still queued applies in the order it was asked.
//
// The ids are given here for both ways in (the bus and the server's own notify()): an id is in use
// from its answer until its notification closes. What was answered and no reader took yet is kept
// here too, changed with each answer, close and take, so the server hands it out without a look at
// the queue or the shown notifications.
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

    // Gives `call` its id: the replaced one while it is in use, else a new one (kept in use unless
    // the call ends a call at once); it waits for a reader from here.
    uint answer(Call& call);
    // The server's thread shows a notification under `id` / a reader took it / closed it (what
    // waits under it goes, unless a later call for it is still queued).
    void keepID(uint id);
    void readerTook(uint id);
    void closed(uint id);
    // The server's thread shows `call` anew (its id was closed or a call alert's): it waits, unless
    // something still queued for it decides otherwise.
    void shownAnew(const Call& call);

    using UnreadList = FreedesktopNotificationServer::UnreadList;
    UnreadList unread() const;

private:
    // A Notify, or the id of a CloseNotification.
    using Item = std::variant<Call, uint>;
    static uint idOf(const Item& item);
    uint answerLocked(Call& call);
    void waitLocked(const Call& call);
    void forgetAppLocked(const UnreadList::AppKey& app);
    void dropUnreadLocked(uint id);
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

    UnreadList m_unread; // shared with whoever took it until the next change
    std::unordered_map<uint, quint64> m_unreadPlace; // id → place
    quint64 m_nextPlace = 0;
    std::unordered_set<uint> m_taken; // later texts for these go with the reader's activity
    std::unordered_map<uint, int> m_queued; // calls and closes queued, per id
};

} // namespace vesk
