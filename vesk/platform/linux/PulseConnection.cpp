/*
 * Runs one PulseAudio context on a threaded main loop and passes its state changes and events to
 * the registered users. Work is split between two threads: contextState and subscription run on
 * the server's thread with its lock held, while retries, the socket watch and m_failures belong to
 * the main thread and are reached by queued calls. A failed context is replaced, not reused:
 * retryLater or the watch leads to reconnect, which calls connectContext, and contextState then
 * reports the outcome to the users.
 */
#include "vesk/platform/linux/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace vesk {

namespace {

// The back-off after a failed attempt: a quarter second, doubling. With the socket's folder watched
// the retries end after half a minute (the socket appearing wakes us); without, they go on at 60 s.
constexpr int firstRetryMs = 250;
// Doubling from 250 ms reaches exactly 32000 ms at the eighth wait; the ninth would be 64000 ms
// and is past this limit.
constexpr int lastWatchedRetryMs = 32000;
constexpr int unwatchedRetryMs = 60000;

} // namespace

PulseConnection::PulseConnection() : m_main(std::make_unique<QObject>())
{
    m_retry = new QTimer(m_main.get());
    m_retry->setSingleShot(true);
    QObject::connect(m_retry, &QTimer::timeout, m_main.get(), [this] { reconnect(); });
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        // Users added later hear lost at once, so they do not wait for a server. Lock and
        // reconnect both do nothing without a loop.
        m_state = State::lost;
        return;
    }
    // The new thread cannot dispatch anything until this lock is released, so m_state below still
    // shows the result of connectContext alone.
    Lock lock(*this);
    connectContext();
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        m_state = State::lost;
        return;
    }
    if (m_state == State::lost)
        QMetaObject::invokeMethod(m_main.get(), [this] { retryLater(); }, Qt::QueuedConnection);
}

PulseConnection::~PulseConnection()
{
    // The loop is stopped without its lock, which would otherwise deadlock. After that no callback
    // runs, so the context can be dropped unlocked, and the loop is freed last because the context
    // uses its API.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    m_main.reset(); // no retry runs from here
    dropContext();
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::connectContext()
{
    dropContext();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "vesk");
    if (!m_context) {
        m_state = State::lost;
        return;
    }
    // Set, together with the callbacks, before connecting, so that no state change is missed or
    // overwritten.
    m_state = State::connecting;
    pa_context_set_state_callback(m_context, &PulseConnection::contextState, this);
    pa_context_set_subscribe_callback(
        m_context, [](pa_context* c, pa_subscription_event_type_t t, uint32_t i, void* self) { subscription(c, int(t), i, self); },
        this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        m_state = State::lost;
}

void PulseConnection::dropContext()
{
    if (!m_context)
        return;
    // Disconnecting moves the context to its terminated state. With the callback still set,
    // contextState would tell the users of a loss and queue another reconnection.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void PulseConnection::reconnect()
{
    if (!m_loop)
        return;
    Lock lock(*this);
    // The timer, the folder watch and a queued call can each ask for an attempt; one that is under
    // way or has succeeded is left alone.
    if (m_state != State::lost)
        return;
    connectContext();
    // Users heard `lost` with the old context; they hear `ready` with the new one.
    if (m_state == State::lost)
        QMetaObject::invokeMethod(m_main.get(), [this] { retryLater(); }, Qt::QueuedConnection);
}

void PulseConnection::retryLater()
{
    watchSocket();
    const bool watched = m_socketWatch && !m_socketWatch->directories().isEmpty();
    // No failures give 250 ms, three give 2000 ms. The shift stops at 16, where 250 << 16 is
    // 16384000 and still fits an int.
    int delay = firstRetryMs << std::min(m_failures, 16);
    ++m_failures;
    if (delay > lastWatchedRetryMs) {
        // No timer is needed here: a change in the watched folder resets the count and reconnects.
        if (watched)
            return;
        delay = unwatchedRetryMs;
    }
    m_retry->start(delay);
}

void PulseConnection::watchSocket()
{
    const QString socket = socketPath();
    if (socket.isEmpty())
        return;
    if (!m_socketWatch) {
        m_socketWatch = new QFileSystemWatcher(m_main.get());
        QObject::connect(m_socketWatch, &QFileSystemWatcher::directoryChanged, m_main.get(), [this] {
            // The folder itself may have just appeared; a server starting is worth an attempt now.
            watchSocket();
            m_failures = 0;
            m_retry->stop();
            reconnect();
        });
    }
    // The socket's folder, or the nearest existing folder above it until that appears.
    QString folder = QFileInfo(socket).absolutePath();
    // If /run/user/1000/pulse is missing, /run/user/1000 is watched; once pulse is created there,
    // the handler calls this method again and the watch moves down.
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    const QStringList watched = m_socketWatch->directories();
    if (watched.size() == 1 && watched.first() == folder)
        return;
    if (!watched.isEmpty())
        m_socketWatch->removePaths(watched);
    // If this fails, directories() stays empty and retryLater keeps to the timer.
    m_socketWatch->addPath(folder);
}

QString PulseConnection::socketPath()
{
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    if (!server.isEmpty()) {
        // "tcp:host unix:/tmp/p" gives "/tmp/p". A variable that is set but names no local socket
        // gives an empty path, without falling back to the runtime folder.
        for (const QString& entry : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (entry.startsWith(QLatin1String("unix:")))
                return entry.mid(5);
            if (entry.startsWith(QLatin1Char('/')))
                return entry;
        }
        return {};
    }
    if (const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH"); !runtime.isEmpty())
        return runtime + QStringLiteral("/native");
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return runtime + QStringLiteral("/pulse/native");
    return {};
}

// The loop's own thread already holds this lock during callbacks and must not take it again, so
// users cannot call add or remove from their callbacks.
PulseConnection::Lock::Lock(PulseConnection& c) : m_loop(c.m_loop)
{
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

int PulseConnection::add(User user)
{
    Lock lock(*this);
    const int key = m_nextKey++;
    User& added = m_users[key] = std::move(user);
    // While still connecting, neither branch runs and the user hears the outcome from
    // contextState.
    if (m_state == State::ready) {
        // Subscribing before ready means that a change during the user's first reading is already
        // reported.
        subscribe();
        if (added.ready)
            added.ready(m_context);
    } else if (m_state == State::lost && added.lost) {
        added.lost();
    }
    return key;
}

void PulseConnection::remove(int key)
{
    Lock lock(*this);
    // The server's mask is not narrowed; subscription filters by each remaining user's mask, so
    // surplus events are dropped there.
    m_users.erase(key);
}

void PulseConnection::subscribe()
{
    std::uint32_t mask = 0;
    for (const auto& [_, user] : m_users)
        mask |= user.mask;
    // A new subscription replaces the earlier mask, hence the union. Releasing the operation does
    // not cancel it.
    if (pa_operation* op = pa_context_subscribe(m_context, pa_subscription_mask_t(mask), nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseConnection::contextState(pa_context* c, void* self)
{
    auto* me = static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        me->m_state = State::ready;
        // m_failures belongs to the main thread, so the reset is handed over.
        QMetaObject::invokeMethod(me->m_main.get(), [me] { me->m_failures = 0; }, Qt::QueuedConnection);
        me->subscribe();
        for (const auto& [_, user] : me->m_users)
            if (user.ready)
                user.ready(c);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
    {
        // Read before the state is overwritten: it tells a lost server from an attempt that never
        // got through.
        const bool wasReady = me->m_state == State::ready;
        me->m_state = State::lost;
        for (const auto& [_, user] : me->m_users)
            if (user.lost)
                user.lost();
        // A server going away often comes straight back (a restart): try once at once, then back off.
        QMetaObject::invokeMethod(me->m_main.get(), [me, wasReady] { wasReady ? me->reconnect() : me->retryLater(); },
                                  Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

void PulseConnection::subscription(pa_context* c, int type, std::uint32_t index, void* self)
{
    auto* me = static_cast<PulseConnection*>(self);
    // Turns the facility number into its mask bit: the server facility is 7, and 1 << 7 is
    // PA_SUBSCRIPTION_MASK_SERVER.
    const std::uint32_t facilityBit = 1u << (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK);
    for (const auto& [_, user] : me->m_users)
        if ((user.mask & facilityBit) && user.event)
            user.event(c, type, index);
}

bool PulseConnection::Operations::track(pa_operation* op)
{
    // Requests that have answered are let go as new ones come.
    std::erase_if(m_ops, [](pa_operation* o) {
        if (pa_operation_get_state(o) == PA_OPERATION_RUNNING)
            return false;
        pa_operation_unref(o);
        return true;
    });
    // On true, the caller's reference now belongs to this list, which releases it in a later sweep
    // or in cancelAll.
    if (!op)
        return false;
    m_ops.push_back(op);
    return true;
}

void PulseConnection::Operations::cancelAll()
{
    for (pa_operation* o : m_ops) {
        if (pa_operation_get_state(o) == PA_OPERATION_RUNNING)
            pa_operation_cancel(o);
        pa_operation_unref(o);
    }
    m_ops.clear();
}

} // namespace vesk
