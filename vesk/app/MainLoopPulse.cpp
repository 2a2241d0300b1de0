#include "vesk/app/MainLoopPulse.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <glib.h>

#include <time.h>

namespace vesk {

namespace {

qint64 monotonicNow()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// GLib's poll function takes no user data: the one pulse the main context reports to.
std::atomic<MainLoopPulse*> g_pulse{nullptr};
GPollFunc g_poll_before = nullptr;

gint pulsePoll(GPollFD* fds, guint count, gint timeout)
{
    MainLoopPulse* pulse = g_pulse.load(std::memory_order_acquire);
    if (pulse)
        pulse->turnEnds(monotonicNow());
    // A poll that cannot block is a turn of a busy loop, not a wait.
    if (pulse && timeout != 0)
        pulse->waitBegins();
    const gint result = g_poll_before(fds, count, timeout);
    if (pulse)
        pulse->waitEnds(monotonicNow());
    return result;
}

} // namespace

std::shared_ptr<MainLoopPulse> MainLoopPulse::install()
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Qt's GLib dispatcher runs the main thread's loop on GLib's default context.
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib") || g_pulse.load())
        return nullptr;
    auto pulse = std::make_shared<MainLoopPulse>();
    GMainContext* context = g_main_context_default();
    g_poll_before = g_main_context_get_poll_func(context);
    if (!g_poll_before)
        return nullptr;
    g_pulse.store(pulse.get(), std::memory_order_release);
    g_main_context_set_poll_func(context, pulsePoll);
    pulse->m_installed = true;
    return pulse;
}

MainLoopPulse::~MainLoopPulse()
{
    if (!m_installed)
        return;
    g_main_context_set_poll_func(g_main_context_default(), g_poll_before);
    g_pulse.store(nullptr, std::memory_order_release);
}

bool MainLoopPulse::servedSinceLastAsked()
{
    const bool waiting = m_waiting.load(std::memory_order_acquire);
    const quint64 turns = m_turns.load(std::memory_order_relaxed);
    const bool turned = turns != m_seenTurns;
    m_seenTurns = turns;
    return waiting || turned;
}

} // namespace vesk
