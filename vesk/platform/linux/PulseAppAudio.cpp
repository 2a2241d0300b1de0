/*
 * Keeps a snapshot of the server's clients and streams and answers from it which of them record or
 * play. A fresh context or a server event starts readAll, the info callbacks fill m_next, and the
 * last answer makes partDone copy it over m_picture, which processes and defaultInputRunning read.
 * Requests and m_next belong to whoever holds the server's thread, while m_picture is shared under
 * m_mutex. That mutex is taken inside the server's lock, so code holding it must not wait for the
 * server.
 */
#include "vesk/platform/linux/PulseAppAudio.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>

#include <chrono>

namespace vesk {

namespace {

QString proplistText(const pa_proplist* list, const char* key)
{
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value).left(256) : QString();
}

} // namespace

PulseAppAudio::PulseAppAudio(std::shared_ptr<PulseConnection> connection, QObject* parent, int connectTimeoutMs)
    : AppAudio(parent), m_connection(connection ? std::move(connection) : std::make_shared<PulseConnection>())
{
    PulseConnection::User user;
    user.mask = PA_SUBSCRIPTION_MASK_CLIENT | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
              | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER;
    user.ready = [this](pa_context* c) {
        m_context = c;
        readAll();
    };
    user.lost = [this] { lost(); };
    user.event = [this](pa_context*, int, std::uint32_t) { readAll(); };
    // add may run ready or lost at once on this thread, and lost takes m_mutex, so the mutex is
    // locked only afterwards.
    m_user = m_connection->add(std::move(user));
    std::unique_lock lock(m_mutex);
    // Waiting releases m_mutex, which lets partDone or lost set its flag. If the time runs out,
    // the picture is still empty and a later reading fills it.
    m_first.wait_for(lock, std::chrono::milliseconds(connectTimeoutMs), [this] { return m_failed || m_firstDone; });
}

PulseAppAudio::~PulseAppAudio()
{
    // Leaving the connection first keeps new events from starting readings. The requests still out
    // are then cancelled, because their callbacks hold a raw pointer to this object and a shared
    // connection may outlive it.
    m_connection->remove(m_user);
    PulseConnection::Lock lock(*m_connection);
    m_operations.cancelAll();
}

QList<AudioProcess> PulseAppAudio::processes() const
{
    std::lock_guard lock(m_mutex);
    return processesOf(m_picture);
}

bool PulseAppAudio::defaultInputRunning() const
{
    std::lock_guard lock(m_mutex);
    return defaultRunningOf(m_picture);
}

QList<AudioProcess> PulseAppAudio::processesOf(const Reading& r)
{
    QList<AudioProcess> list;
    for (const auto& [index, client] : r.clients) {
        AudioProcess p{client.pid, client.appID, false, false};
        bool streams = false;
        // One running stream is enough: a client with a corked recording stream and a running
        // playback stream is listed with input false and output true.
        for (const auto& [_, s] : r.inputs)
            if (s.client == index) {
                streams = true;
                p.input = p.input || s.running;
            }
        for (const auto& [_, s] : r.outputs)
            if (s.client == index) {
                streams = true;
                p.output = p.output || s.running;
            }
        if (streams)
            list.append(p);
    }
    return list;
}

bool PulseAppAudio::defaultRunningOf(const Reading& r)
{
    const auto it = r.sources.find(r.defaultSource);
    return it != r.sources.end() && it->second;
}

void PulseAppAudio::lost()
{
    // The context is gone with its requests; a reconnection brings a new one through `ready`.
    m_operations.cancelAll();
    m_context = nullptr;
    std::lock_guard lock(m_mutex);
    const bool had = !processesOf(m_picture).isEmpty() || defaultRunningOf(m_picture);
    m_picture = Reading();
    // This also puts pending back to 0. The cancelled answers will not count it down, and a
    // leftover count would make readAll put off every later reading.
    m_next = Reading();
    m_failed = true;
    m_first.notify_all();
    if (had)
        QMetaObject::invokeMethod(this, [this] { emit changed(); }, Qt::QueuedConnection);
}

void PulseAppAudio::readAll()
{
    // One reading at a time; changes during it are read again once it is in.
    if (m_next.pending > 0) {
        m_rereadDue = true;
        return;
    }
    m_next = Reading();
    // Four lists and the server info. The full count stands before the first request, so one that
    // could not be sent, and is counted down at once, cannot end the reading early.
    m_next.pending = 5;
    const auto count = [this](pa_operation* op) {
        if (!m_operations.track(op))
            partDone();
    };
    count(pa_context_get_client_info_list(m_context, &PulseAppAudio::clientInfo, this));
    count(pa_context_get_sink_input_info_list(m_context, &PulseAppAudio::sinkInputInfo, this));
    count(pa_context_get_source_output_info_list(m_context, &PulseAppAudio::sourceOutputInfo, this));
    count(pa_context_get_source_info_list(m_context, &PulseAppAudio::sourceInfo, this));
    count(pa_context_get_server_info(m_context, &PulseAppAudio::serverInfo, this));
}

void PulseAppAudio::partDone()
{
    if (--m_next.pending > 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Compares the answers, not the raw lists, so a second running stream of a client that
        // already plays is no change.
        const bool differs = processesOf(m_picture) != processesOf(m_next) || defaultRunningOf(m_picture) != defaultRunningOf(m_next);
        m_picture = m_next;
        m_firstDone = true;
        m_first.notify_all();
        // Queued because this is the server's thread and m_mutex is held; a listener that called
        // processes() directly from here would block on it.
        if (differs)
            QMetaObject::invokeMethod(this, [this] { emit changed(); }, Qt::QueuedConnection);
    }
    // The flag is cleared before the new reading starts. Three events during one reading thus
    // cause one further reading, not three.
    if (std::exchange(m_rereadDue, false))
        readAll();
}

void PulseAppAudio::clientInfo(pa_context*, const pa_client_info* info, int eol, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    // A list ends with a nonzero eol, negative when the request failed. Both count as an answer,
    // so a failed list leaves its part incomplete but does not stall the reading.
    if (eol) {
        me->partDone();
        return;
    }
    if (!info)
        return;
    Client c;
    // A missing or non-numeric process id becomes 0.
    c.pid = proplistText(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toInt();
    c.appID = proplistText(info->proplist, PA_PROP_APPLICATION_ID);
    me->m_next.clients[info->index] = c;
}

void PulseAppAudio::sinkInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    if (eol) {
        me->partDone();
        return;
    }
    if (info && info->client != PA_INVALID_INDEX)
        me->m_next.outputs[info->index] = Stream{info->client, info->corked == 0};
}

void PulseAppAudio::sourceOutputInfo(pa_context*, const pa_source_output_info* info, int eol, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    if (eol) {
        me->partDone();
        return;
    }
    if (info && info->client != PA_INVALID_INDEX)
        me->m_next.inputs[info->index] = Stream{info->client, info->corked == 0};
}

void PulseAppAudio::sourceInfo(pa_context*, const pa_source_info* info, int eol, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    if (eol) {
        me->partDone();
        return;
    }
    // Keyed by name because the server info gives the default source by name. An idle or suspended
    // source counts as not running.
    if (info && info->name)
        me->m_next.sources[QString::fromUtf8(info->name)] = info->state == PA_SOURCE_RUNNING;
}

void PulseAppAudio::serverInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    me->m_next.defaultSource = info && info->default_source_name ? QString::fromUtf8(info->default_source_name) : QString();
    // The server info is a single answer without an end marker, so it is counted here directly.
    me->partDone();
}

} // namespace vesk
