#include "vesk/platform/linux/PulseConnection.h"

#include <pulse/pulseaudio.h>

namespace vesk {

PulseConnection::PulseConnection()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        m_state = State::lost;
        return;
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "vesk");
    if (!m_context) {
        m_state = State::lost;
        return;
    }
    pa_context_set_state_callback(m_context, &PulseConnection::contextState, this);
    pa_context_set_subscribe_callback(
        m_context, [](pa_context* c, pa_subscription_event_type_t t, uint32_t i, void* self) { subscription(c, int(t), i, self); },
        this);
    pa_threaded_mainloop_lock(m_loop);
    const bool connecting = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
                            && pa_threaded_mainloop_start(m_loop) >= 0;
    if (!connecting)
        m_state = State::lost;
    pa_threaded_mainloop_unlock(m_loop);
}

PulseConnection::~PulseConnection()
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
    if (m_state == State::ready) {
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
    m_users.erase(key);
}

void PulseConnection::subscribe()
{
    std::uint32_t mask = 0;
    for (const auto& [_, user] : m_users)
        mask |= user.mask;
    if (pa_operation* op = pa_context_subscribe(m_context, pa_subscription_mask_t(mask), nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseConnection::contextState(pa_context* c, void* self)
{
    auto* me = static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        me->m_state = State::ready;
        me->subscribe();
        for (const auto& [_, user] : me->m_users)
            if (user.ready)
                user.ready(c);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        me->m_state = State::lost;
        for (const auto& [_, user] : me->m_users)
            if (user.lost)
                user.lost();
        break;
    default:
        break;
    }
}

void PulseConnection::subscription(pa_context* c, int type, std::uint32_t index, void* self)
{
    auto* me = static_cast<PulseConnection*>(self);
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
