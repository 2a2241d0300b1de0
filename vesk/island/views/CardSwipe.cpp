/*
 * Turns the accumulated distance of a sideways swipe into a row offset that rows can draw. The
 * first scroll call takes the hovered row as target and later calls move it. The ending call
 * either slides the row out and announces it as committed or springs it back, then schedules the
 * reset that brings the model to rest.
 */
#include "vesk/island/views/CardSwipe.h"

#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/VeskMotion.h"

namespace vesk {

CardSwipe::CardSwipe(Scheduler& scheduler, AnimationEngine* engine) : m_scheduler(scheduler), m_shown(engine, 0)
{
    m_shown.onChange = [this](double v) { shownOffset.set(v); };
}

void CardSwipe::setAnimationEngine(AnimationEngine* engine)
{
    m_shown.setEngine(engine);
}

void CardSwipe::setOffset(double value, std::optional<Animation> animation)
{
    value = finiteOrZero(value);
    offset.setIfChanged(value);
    if (animation)
        m_shown.animateTo(value, *animation);
    else
        m_shown.setImmediately(value);
}

void CardSwipe::scroll(double dx, bool ended)
{
    dx = finiteOrZero(dx);
    // Fixed once per swipe, so entering another row midway does not switch rows.
    if (!target.value())
        target.setIfChanged(hovered);
    if (!target.value())
        return; // no row under the pointer: nothing is swiped
    // A rightward swipe only stretches the row slightly.
    setOffset(dx < 0 ? dx : 0.15 * dx, std::nullopt);
    if (!ended)
        return;
    if (dx < -commitDistance) {
        setOffset(slideOut, VeskMotion::choose(Animation::easeInOut(0.38), VeskMotion::display().reduceMotion()));
        Trace::cardSwipedAway();
        committed.set(target.value());
        m_reset = m_scheduler.schedule(0.3, [this] { reset(); });
    } else {
        setOffset(0, VeskMotion::choose(VeskMotion::release, VeskMotion::display().reduceMotion()));
        m_reset = m_scheduler.schedule(0.35, [this] { reset(); });
    }
}

void CardSwipe::reset()
{
    // Rows draw the offset only while they are the target, so this already puts the row back at 0.
    target.setIfChanged(std::nullopt);
    setOffset(0, std::nullopt);
    committed.setIfChanged(std::nullopt);
}

} // namespace vesk
