/*
 * Serves sink reads from a local picture and applies volume and mute writes to it before the
 * server has confirmed them. Server answers arrive in sinkInfo and serverInfo, which update the
 * picture under m_mutex and queue the signals. A write counts itself in the sink's writesInFlight,
 * goes out through sendWrite with a ticket, and ends in writeDone, which reads the sink back after
 * the last one. Callbacks hold the server's lock when they take m_mutex, so other threads must
 * release m_mutex before asking for that lock.
 */
#include "vesk/platform/linux/PulseOutputAudio.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace vesk {

PulseOutputAudio::PulseOutputAudio(std::shared_ptr<PulseConnection> connection, QObject* parent, int connectTimeoutMs)
    : OutputAudio(parent), m_connection(connection ? std::move(connection) : std::make_shared<PulseConnection>())
{
    PulseConnection::User user;
    user.mask = PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER;
    user.ready = [this](pa_context* c) { ready(c); };
    user.lost = [this] { lost(); };
    user.event = [this](pa_context* c, int type, std::uint32_t index) { subscription(c, type, index); };
    // Called without m_mutex, because ready or lost may run inside this call and both lock it.
    m_user = m_connection->add(std::move(user));
    std::unique_lock lock(m_mutex);
    // The default sink needs both answers: the server info names it and the sink list gives that
    // name an index.
    m_firstPicture.wait_for(lock, std::chrono::milliseconds(connectTimeoutMs),
                            [this] { return m_failed || (m_haveServer && m_haveSinks); });
}

PulseOutputAudio::~PulseOutputAudio()
{
    m_connection->remove(m_user);
    {
        PulseConnection::Lock lock(*m_connection);
        m_operations.cancelAll();
    }
    // With the requests cancelled, no writeDone can run to free these, so the tickets left in the
    // set are freed here.
    for (WriteTicket* t : m_tickets)
        delete t;
}

bool PulseOutputAudio::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_ready;
}

std::optional<std::uint32_t> PulseOutputAudio::defaultLocked() const
{
    if (!m_ready)
        return std::nullopt;
    // The server reports its default by name while reads and writes use the index. There is no
    // match until the named sink has been listed.
    for (const auto& [index, entry] : m_sinks)
        if (entry.name == m_defaultName)
            return index;
    return std::nullopt;
}

std::optional<std::uint32_t> PulseOutputAudio::defaultSink() const
{
    std::lock_guard lock(m_mutex);
    return defaultLocked();
}

QString PulseOutputAudio::serverName() const
{
    std::lock_guard lock(m_mutex);
    return m_serverName;
}

std::optional<OutputSink> PulseOutputAudio::sink(std::uint32_t index) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sinks.find(index);
    if (!m_ready || it == m_sinks.end())
        return std::nullopt;
    return it->second.sink;
}

int PulseOutputAudio::setVolume(std::uint32_t index, float volume)
{
    pa_cvolume cv;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sinks.find(index);
        if (!m_ready || it == m_sinks.end())
            return -PA_ERR_NOENTITY;
        // The volume is clamped to 0..1, scaled and rounded: 0.5 becomes 32768 of 65536, and 1.5
        // is sent as 65536. Every channel gets the same level, so a left-right balance is not
        // kept.
        pa_cvolume_set(&cv, it->second.channels, pa_volume_t(std::clamp(volume, 0.f, 1.f) * float(PA_VOLUME_NORM) + 0.5f));
        it->second.sink.volume = volume;
        // Counted before sending, so that a notice arriving in between already finds the write
        // pending and leaves the new value alone.
        ++it->second.writesInFlight;
    }
    // m_mutex is released by now. Holding it while sendWrite waits for the server's lock could
    // deadlock with a callback that has that lock and wants m_mutex.
    return sendWrite(index, [&](pa_context* c, WriteTicket* t) {
        return pa_context_set_sink_volume_by_index(c, index, &cv, &PulseOutputAudio::writeDone, t);
    });
}

int PulseOutputAudio::setMuted(std::uint32_t index, bool muted)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sinks.find(index);
        if (!m_ready || it == m_sinks.end())
            return -PA_ERR_NOENTITY;
        it->second.sink.muted = muted;
        ++it->second.writesInFlight;
    }
    return sendWrite(index, [&](pa_context* c, WriteTicket* t) {
        return pa_context_set_sink_mute_by_index(c, index, muted ? 1 : 0, &PulseOutputAudio::writeDone, t);
    });
}

int PulseOutputAudio::sendWrite(std::uint32_t index, const std::function<pa_operation*(pa_context*, WriteTicket*)>& send)
{
    auto* ticket = new WriteTicket{this, index};
    {
        std::lock_guard lock(m_mutex);
        // Registered before sending, because writeDone may run on the server's thread as soon as
        // the lock below is released.
        m_tickets.insert(ticket);
    }
    pa_operation* op = nullptr;
    // Stays as the result if the context was lost after the picture was changed.
    int error = -PA_ERR_CONNECTIONTERMINATED;
    {
        PulseConnection::Lock lock(*m_connection);
        if (m_context) {
            op = send(m_context, ticket);
            error = op ? 0 : -pa_context_errno(m_context);
            m_operations.track(op);
        }
    }
    // No callback will come for a request that was not sent, so its ticket and its count are
    // settled here. The null context means that no read-back follows.
    if (!op)
        writeDone(nullptr, 0, ticket);
    announceWrite(index);
    return error;
}

void PulseOutputAudio::writeDone(pa_context* c, int, void* ticket)
{
    // Copied first, as the ticket is deleted below while its fields are still needed.
    const WriteTicket t = *static_cast<WriteTicket*>(ticket);
    bool settled = false;
    {
        std::lock_guard lock(t.self->m_mutex);
        t.self->m_tickets.erase(static_cast<WriteTicket*>(ticket));
        delete static_cast<WriteTicket*>(ticket);
        const auto it = t.self->m_sinks.find(t.index);
        // The sink may have been removed, or listed afresh with a count of 0, since the write
        // began. With two writes out, the first answer leaves 1 and only the second settles.
        if (it != t.self->m_sinks.end() && it->second.writesInFlight > 0)
            settled = --it->second.writesInFlight == 0;
    }
    // The last write is done: read what the server made of it.
    if (settled && c)
        t.self->m_operations.track(pa_context_get_sink_info_by_index(c, t.index, &PulseOutputAudio::sinkInfo, t.self));
}

void PulseOutputAudio::announceWrite(std::uint32_t index)
{
    // The server's own notice will find the picture already changed and stay quiet, so listeners
    // hear of our write from here, on the next turn of the main loop.
    QMetaObject::invokeMethod(this, [this, index] { emit sinkChanged(index); }, Qt::QueuedConnection);
}

void PulseOutputAudio::ready(pa_context* c)
{
    {
        std::lock_guard lock(m_mutex);
        m_ready = true;
    }
    m_context = c;
    requestAll();
}

void PulseOutputAudio::lost()
{
    // The context is gone with its requests; a reconnection brings a new one through `ready`.
    m_operations.cancelAll();
    m_context = nullptr;
    std::lock_guard lock(m_mutex);
    // Taken before m_ready is cleared, since defaultLocked answers none from then on and the move
    // would go unnoticed.
    const auto before = defaultLocked();
    m_ready = false;
    m_failed = true;
    m_sinks.clear();
    announceDefaultIfMoved(before);
    m_firstPicture.notify_all();
}

void PulseOutputAudio::requestAll()
{
    m_operations.track(pa_context_get_server_info(m_context, &PulseOutputAudio::serverInfo, this));
    m_operations.track(pa_context_get_sink_info_list(m_context, &PulseOutputAudio::sinkInfo, this));
}

void PulseOutputAudio::subscription(pa_context* c, int type, std::uint32_t index)
{
    PulseOutputAudio* me = this;
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        m_operations.track(pa_context_get_server_info(c, &PulseOutputAudio::serverInfo, this));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        // A removed sink can no longer be queried, so it is erased here; new and changed sinks are
        // both read again by index.
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            std::lock_guard lock(me->m_mutex);
            const auto before = me->defaultLocked();
            me->m_sinks.erase(index);
            me->announceDefaultIfMoved(before);
        } else {
            m_operations.track(pa_context_get_sink_info_by_index(c, index, &PulseOutputAudio::sinkInfo, this));
        }
    }
}

void PulseOutputAudio::sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
{
    auto* me = static_cast<PulseOutputAudio*>(self);
    std::lock_guard lock(me->m_mutex);
    // Reached at the end of the full list and of a single-sink query, and also on failure, so the
    // constructor does not wait on a list that failed.
    if (eol) {
        me->m_haveSinks = true;
        me->m_firstPicture.notify_all();
        return;
    }
    if (!info)
        return;
    const auto before = me->defaultLocked();
    Entry entry;
    entry.name = QString::fromUtf8(info->name);
    // setVolume needs at least one channel to build its volume, so a report of zero is taken as
    // two.
    entry.channels = info->volume.channels ? info->volume.channels : 2;
    entry.sink.index = info->index;
    entry.sink.description = QString::fromUtf8(info->description ? info->description : info->name);
    // The channels are averaged: 65536 on the left and 32768 on the right give 0.75. An amplified
    // sink can read above 1.
    entry.sink.volume = float(pa_cvolume_avg(&info->volume)) / float(PA_VOLUME_NORM);
    entry.sink.muted = info->mute != 0;
    const auto old = me->m_sinks.find(info->index);
    // This report may predate our write, so volume and mute keep our values while name,
    // description and channels are refreshed. The count moves to the new entry, or writeDone would
    // never settle it.
    if (old != me->m_sinks.end() && old->second.writesInFlight > 0) {
        entry.sink.volume = old->second.sink.volume;
        entry.sink.muted = old->second.sink.muted;
        entry.writesInFlight = old->second.writesInFlight;
    }
    // Must come before the assignment below, which overwrites the entry that old points to.
    const bool changed = old == me->m_sinks.end() || !(old->second.sink == entry.sink);
    me->m_sinks[info->index] = entry;
    if (changed) {
        // Copied because info is valid only during this callback, while the signal is sent later.
        const std::uint32_t index = info->index;
        QMetaObject::invokeMethod(me, [me, index] { emit me->sinkChanged(index); }, Qt::QueuedConnection);
    }
    me->announceDefaultIfMoved(before);
}

void PulseOutputAudio::serverInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* me = static_cast<PulseOutputAudio*>(self);
    std::lock_guard lock(me->m_mutex);
    const auto before = me->defaultLocked();
    me->m_defaultName = info && info->default_sink_name ? QString::fromUtf8(info->default_sink_name) : QString();
    // Outside text shown in Status: printable and short.
    if (info && info->server_name)
        me->m_serverName = QString::fromUtf8(info->server_name).left(80).simplified();
    // Set even when info is null, so that a failed query does not hold up the constructor.
    me->m_haveServer = true;
    me->announceDefaultIfMoved(before);
    me->m_firstPicture.notify_all();
}

void PulseOutputAudio::announceDefaultIfMoved(std::optional<std::uint32_t> before)
{
    // The caller takes before and changes the picture under the same lock. If sink 3 was the
    // default and is removed, 3 turns into none and the signal is sent; removing another sink
    // sends nothing.
    if (defaultLocked() == before)
        return;
    // The signal carries no value: listeners read the default when it arrives, by which time
    // m_mutex can be taken again.
    QMetaObject::invokeMethod(this, [this] { emit defaultSinkChanged(); }, Qt::QueuedConnection);
}

} // namespace vesk
