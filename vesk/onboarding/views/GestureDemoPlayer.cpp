/*
 * Draws from the clock rather than from a frame count: start() stores the origin, tick() only
 * books frames and asks for repaints, and scene() works out the picture from the time elapsed, so
 * late frames never slow the loop.
 */
#include "vesk/onboarding/views/GestureDemoPlayer.h"

namespace vesk {

GestureDemoPlayer::GestureDemoPlayer(GestureDemo::Kind kind, Scheduler& scheduler, std::function<double()> seconds,
                                     std::function<bool()> reduceMotion)
    : m_kind(std::move(kind))
    , m_scheduler(scheduler)
    , m_seconds(std::move(seconds))
    , m_reduceMotion(std::move(reduceMotion))
{
}

void GestureDemoPlayer::start()
{
    m_frame.cancel();
    m_start = m_seconds();
    if (!reduced())
        m_frame = m_scheduler.schedule(frameInterval, [this] { tick(); });
}

void GestureDemoPlayer::stop() { m_frame.cancel(); }

void GestureDemoPlayer::tick()
{
    if (reduced())
        return;
    // Booked before onFrame runs, so a stop() called inside the callback cancels this frame too.
    m_frame = m_scheduler.schedule(frameInterval, [this] { tick(); });
    if (onFrame)
        onFrame();
}

ShowcaseLayer GestureDemoPlayer::scene() const
{
    if (reduced())
        return GestureDemo::phase(m_kind, GestureDemo::stillPhase(m_kind), demoSize, notchSize);
    return GestureDemo::frame(m_kind, m_seconds() - m_start, demoSize, notchSize);
}

} // namespace vesk
