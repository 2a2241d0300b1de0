/*
 * Drives animated numbers from one shared timer. animateTo() records a start point and target and
 * registers the value with its engine; each tick() then advances the registered values by the
 * engine's clock, drops those that have settled and announces the frame once for all of them. The
 * timer runs only while something moves. While the engine is hidden, or when a value has no
 * engine, a movement jumps straight to its target.
 */
#include "vesk/island/motion/AnimationEngine.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Seconds since the first call; engines created without a clock share this one timer.
double monotonicSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

double finiteOrZero(double value) { return finiteOr(value, 0.0); }
double finiteNonNegative(double value) { return std::max(0.0, finiteOrZero(value)); }

AnimationEngine::AnimationEngine(SecondsClock clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : SecondsClock(monotonicSeconds))
{
    m_timer.setInterval(frameIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationEngine::tick);
}

// A value may outlive the engine. Its destructor calls remove() only while m_moving is set, so the
// flag is cleared here.
AnimationEngine::~AnimationEngine()
{
    for (AnimatedValue* value : m_moving)
        value->m_moving = false;
}

void AnimationEngine::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    // Stored before the movements are finished, so an animateTo() made from an onChange callback
    // takes the hidden path in start() and ends at once.
    m_visible = visible;
    if (visible)
        return;
    // Nobody sees the frames: finish every movement now and let the timer rest.
    m_timer.stop();
    const auto moving = std::exchange(m_moving, {});
    bool laidOut = false;
    for (AnimatedValue* value : moving) {
        value->finish();
        laidOut = laidOut || !value->m_local;
    }
    if (!moving.empty())
        announce(laidOut);
}

// Values marked local cause only frame(); if any other value moved, layoutFrame() goes out first.
void AnimationEngine::announce(bool laidOut)
{
    if (laidOut)
        emit layoutFrame();
    emit frame();
}

void AnimationEngine::start(AnimatedValue* value)
{
    if (!m_visible) {
        value->finish();
        announce(!value->m_local);
        return;
    }
    // A value retargeted in mid-flight is already listed, and a second entry would advance it
    // twice per tick.
    if (std::find(m_moving.begin(), m_moving.end(), value) == m_moving.end())
        m_moving.push_back(value);
    value->m_moving = true;
    pace();
}

void AnimationEngine::remove(AnimatedValue* value)
{
    std::erase(m_moving, value);
    pace();
}

void AnimationEngine::pace()
{
    if (m_moving.empty()) {
        m_timer.stop();
        return;
    }
    // The value with the shortest interval sets the pace for all: intervals of 16 and 33 run the
    // timer at 16, and the slower value is advanced on those ticks too.
    int interval = m_moving.front()->m_frameInterval;
    for (const AnimatedValue* value : m_moving)
        interval = std::min(interval, value->m_frameInterval);
    // Setting the interval restarts the timer: only when it changes, so frames keep their rhythm.
    if (m_timer.interval() != interval)
        m_timer.setInterval(interval);
    if (!m_timer.isActive())
        m_timer.start();
}

void AnimationEngine::tick()
{
    const double t = now();
    // Values may be retargeted or destroyed from onChange; work on a snapshot and re-check.
    const auto snapshot = m_moving;
    bool changed = false;
    bool laidOut = false;
    for (AnimatedValue* value : snapshot) {
        // An earlier callback in this loop may have destroyed the value, so the pointer is only
        // compared until it is found in the live list.
        if (std::find(m_moving.begin(), m_moving.end(), value) == m_moving.end())
            continue;
        const double before = value->m_value;
        const bool local = value->m_local;
        const bool settled = value->advance(t);
        // Settling counts as movement even if the number did not change, so the final frame is
        // still announced.
        const bool moved = value->m_value != before || settled;
        changed = changed || moved;
        laidOut = laidOut || (moved && !local);
        if (settled) {
            value->m_moving = false;
            std::erase(m_moving, value);
        }
    }
    pace();
    if (changed)
        announce(laidOut);
}

AnimatedValue::AnimatedValue(AnimationEngine* engine, double initial)
    : m_engine(engine)
    , m_value(finiteOr(initial, 0))
    , m_target(m_value)
{
}

AnimatedValue::~AnimatedValue()
{
    if (m_engine && m_moving)
        m_engine->remove(this);
}

void AnimatedValue::setFrameInterval(int ms)
{
    m_frameInterval = std::max(1, ms);
    if (m_moving && m_engine)
        m_engine->pace();
}

// A running movement is finished instead of carried over, because its start time was read from the
// old engine's clock.
void AnimatedValue::setEngine(AnimationEngine* engine)
{
    if (engine == m_engine)
        return;
    if (m_moving) {
        if (m_engine)
            m_engine->remove(this);
        finish();
    }
    m_engine = engine;
}

void AnimatedValue::animateTo(double target, const Animation& animation)
{
    target = finiteOr(target, 0);
    if (!m_engine) {
        m_target = target;
        m_animation = animation;
        setImmediately(target);
        return;
    }
    const double now = m_engine->now();
    if (m_moving)
        advance(now); // bring value and velocity up to this moment before retargeting
    // Only for a value at rest. A moving one that happens to pass its new target still has to be
    // retargeted, or it would run on to the old one.
    if (!m_moving && target == m_value && m_velocity == 0) {
        m_target = target;
        return; // already there at rest: nothing to animate, no timer
    }
    m_target = target;
    m_animation = animation;
    // During the delay advance() leaves the value where it is; a negative delay counts as none.
    m_startTime = now + std::max(0.0, finiteOr(animation.delay, 0));
    m_lastTime = now;
    m_from = m_value;
    m_engine->start(this);
}

// The value leaves the engine and gets its new target before setValue(), so onChange finds it
// already at rest.
void AnimatedValue::setImmediately(double value)
{
    value = finiteOr(value, 0);
    if (m_moving && m_engine)
        m_engine->remove(this);
    m_moving = false;
    m_target = value;
    setValue(value, 0);
}

bool AnimatedValue::advance(double now)
{
    if (now < m_startTime) {
        m_lastTime = now;
        return false;
    }
    if (m_animation.kind == Animation::Kind::spring) {
        // Only time after the delay moves the spring: last tick at 1.00, start at 1.10 and now
        // 1.12 make a step of 0.02.
        const double from = std::max(m_lastTime, m_startTime);
        const SpringState next = stepSpring(m_animation.spring, {m_value, m_velocity}, m_target, now - from);
        m_lastTime = now;
        if (springSettled(next, m_target)) {
            setValue(m_target, 0);
            return true;
        }
        setValue(next.value, next.velocity);
        return false;
    }
    const double duration = finiteOr(m_animation.duration, 0);
    // A zero, negative or non-finite duration ends the movement on its first step, which also
    // keeps the division by the duration below valid.
    const double t = duration > 0 ? (now - m_startTime) / duration : 1.0;
    m_lastTime = now;
    if (t >= 1.0 - 1e-9) { // clock arithmetic must not leave a last sliver of a frame
        setValue(m_target, 0);
        return true;
    }
    const double p = curveProgress(m_animation.kind, t);
    // The curve's slope, so a spring that takes over mid-flight starts at the same speed.
    const double h = 1e-3;
    const double slope = (curveProgress(m_animation.kind, std::min(1.0, t + h)) - p) / h;
    // The slope is per unit of t, so dividing by the duration gives a speed per second: from 0 to
    // 100 in 0.5 s, a slope of 1 is a velocity of 200.
    setValue(m_from + (m_target - m_from) * p, (m_target - m_from) * slope / duration);
    return false;
}

// Does not touch the engine's list, so the caller must make sure the value is no longer in it.
void AnimatedValue::finish()
{
    m_moving = false;
    setValue(m_target, 0);
}

void AnimatedValue::setValue(double v, double velocity)
{
    // Stored before the early return, so a value that already sits on its target still has its
    // velocity reset. onChange runs only when the number really differs.
    m_velocity = velocity;
    if (v == m_value)
        return;
    m_value = v;
    if (onChange)
        onChange(v);
}

} // namespace vesk
