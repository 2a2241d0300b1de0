/*
 * Applies changes to the island's state, flags and rubber-band offsets. Each flag setter ignores a
 * repeated value, then publishes the new one and starts its presented value moving toward it.
 * Offsets share one helper, which either animates or jumps. State changes go through set(), which
 * also clears the press before telling the listener.
 */
#include "vesk/island/model/IslandModel.h"

#include <cmath>

namespace vesk {

QString toString(VeskState state)
{
    switch (state) {
    case VeskState::resting: return QStringLiteral("resting");
    case VeskState::expanded: return QStringLiteral("expanded");
    }
    return {};
}

QString toString(IslandModel::Reason reason)
{
    using R = IslandModel::Reason;
    switch (reason) {
    case R::click: return QStringLiteral("click");
    case R::clickOutside: return QStringLiteral("clickOutside");
    case R::escape: return QStringLiteral("escape");
    case R::appSwitch: return QStringLiteral("appSwitch");
    case R::debug: return QStringLiteral("debug");
    case R::accessibility: return QStringLiteral("accessibility");
    case R::activity: return QStringLiteral("activity");
    }
    return {};
}

std::optional<IslandModel::Reason> reasonFromString(const QString& text)
{
    using R = IslandModel::Reason;
    // Matching goes through toString(), so the spellings live in one place. A new reason must also
    // be added to this list, or its text will not be recognised.
    for (auto r : {R::click, R::clickOutside, R::escape, R::appSwitch, R::debug, R::accessibility, R::activity})
        if (toString(r) == text)
            return r;
    return std::nullopt;
}

IslandModel::IslandModel(NotchGeometry initialGeometry, AnimationEngine* engine)
    : geometry(std::move(initialGeometry))
    , m_engine(engine)
    , m_hoverProgress(engine)
    , m_pressProgress(engine)
    , m_swipeNudge(engine)
    , m_pluckStretch(engine)
    , m_swipeStretch(engine)
{
}

void IslandModel::set(VeskState newState, Reason reason)
{
    const VeskState old = state();
    if (newState == old)
        return;
    state.set(newState);
    // Not animated: a state change starts from an unpressed surface.
    if (pressed()) {
        pressed.set(false);
        // setPressed(false) would play the release animation here, so flag and presented value are
        // reset directly.
        m_pressProgress.setImmediately(0);
    }
    // Called last, so the listener already sees the new state and an unpressed surface.
    if (onStateChange)
        onStateChange(old, newState, reason);
}

void IslandModel::setHovering(bool h)
{
    if (h == hovering())
        return;
    hovering.set(h);
    m_hoverProgress.animateTo(h ? 1 : 0, VeskMotion::choose(VeskMotion::hover));
}

void IslandModel::setPressed(bool p)
{
    if (p == pressed())
        return;
    pressed.set(p);
    m_pressProgress.animateTo(p ? 1 : 0, VeskMotion::choose(p ? VeskMotion::press : VeskMotion::release));
}

namespace {

void setOffset(Published<double>& field, AnimatedValue& presented, double value, const std::optional<Animation>& animation)
{
    // A NaN or infinite offset becomes 0 before it reaches either the field or the animation.
    value = std::isfinite(value) ? value : 0.0;
    field.setIfChanged(value);
    // Runs even when the field did not change, so repeating a value without an animation ends a
    // movement still under way at that value.
    if (animation)
        presented.animateTo(value, *animation);
    else
        presented.setImmediately(value);
}

} // namespace

void IslandModel::setSwipeNudge(double value, std::optional<Animation> animation)
{
    setOffset(swipeNudge, m_swipeNudge, value, animation);
}

void IslandModel::setPluckStretch(double value, std::optional<Animation> animation)
{
    setOffset(pluckStretch, m_pluckStretch, value, animation);
}

void IslandModel::setSwipeStretch(double value, std::optional<Animation> animation)
{
    setOffset(swipeStretch, m_swipeStretch, value, animation);
}

} // namespace vesk
