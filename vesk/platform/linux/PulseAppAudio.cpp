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

PulseAppAudio::PulseAppAudio(QObject* parent, int connectTimeoutMs) : AppAudio(parent)
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "vesk");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, &PulseAppAudio::contextState, this);
    pa_context_set_subscribe_callback(
        m_context, [](pa_context*, pa_subscription_event_type_t, uint32_t, void* self) { static_cast<PulseAppAudio*>(self)->readAll(); },
        this);
    pa_threaded_mainloop_lock(m_loop);
    const bool connecting = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
                            && pa_threaded_mainloop_start(m_loop) >= 0;
    pa_threaded_mainloop_unlock(m_loop);
    std::unique_lock lock(m_mutex);
    if (!connecting) {
        m_failed = true;
        return;
    }
    m_first.wait_for(lock, std::chrono::milliseconds(connectTimeoutMs), [this] { return m_failed || m_firstDone; });
}

PulseAppAudio::~PulseAppAudio()
{
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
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

void PulseAppAudio::contextState(pa_context* c, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_CLIENT | PA_SUBSCRIPTION_MASK_SINK_INPUT
                                                 | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SOURCE
                                                 | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr))
            pa_operation_unref(op);
        me->readAll();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        std::lock_guard lock(me->m_mutex);
        const bool had = !processesOf(me->m_picture).isEmpty() || defaultRunningOf(me->m_picture);
        me->m_picture = Reading();
        me->m_failed = true;
        me->m_first.notify_all();
        if (had)
            QMetaObject::invokeMethod(me, [me] { emit me->changed(); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

void PulseAppAudio::readAll()
{
    // One reading at a time; changes during it are read again once it is in.
    if (m_next.pending > 0) {
        m_rereadDue = true;
        return;
    }
    m_next = Reading();
    m_next.pending = 5;
    const auto count = [this](pa_operation* op) {
        if (op)
            pa_operation_unref(op);
        else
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
        const bool differs = processesOf(m_picture) != processesOf(m_next) || defaultRunningOf(m_picture) != defaultRunningOf(m_next);
        m_picture = m_next;
        m_firstDone = true;
        m_first.notify_all();
        if (differs)
            QMetaObject::invokeMethod(this, [this] { emit changed(); }, Qt::QueuedConnection);
    }
    if (std::exchange(m_rereadDue, false))
        readAll();
}

void PulseAppAudio::clientInfo(pa_context*, const pa_client_info* info, int eol, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    if (eol) {
        me->partDone();
        return;
    }
    if (!info)
        return;
    Client c;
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
    if (info && info->name)
        me->m_next.sources[QString::fromUtf8(info->name)] = info->state == PA_SOURCE_RUNNING;
}

void PulseAppAudio::serverInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* me = static_cast<PulseAppAudio*>(self);
    me->m_next.defaultSource = info && info->default_source_name ? QString::fromUtf8(info->default_source_name) : QString();
    me->partDone();
}

} // namespace vesk
