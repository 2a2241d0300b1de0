#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/island/model/NotchGeometry.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The island's two states: resting (the notch, a compact activity, wings, a head-up display or
// the drop approach; clicks pass through outside it) and expanded (a detail card, the home panel or
// the drop zones).
enum class VeskState { resting, expanded };
QString toString(VeskState state);

// The island's small state model, shared by the window controller and the island views. Published
// fields announce a new value before storing it and are written only when it changes. The hover
// and press flags and the rubber-band offsets also have a presented value that moves toward the
// flag with the catalogue's animation, for the views to draw from.
class IslandModel final {
public:
    enum class Reason { click, clickOutside, escape, appSwitch, debug, accessibility, activity };

    explicit IslandModel(NotchGeometry geometry, AnimationEngine* engine = nullptr);
    IslandModel(const IslandModel&) = delete;
    IslandModel& operator=(const IslandModel&) = delete;

    Published<VeskState> state{VeskState::resting}; // only through set(state, reason)
    Published<bool> hovering{false};                 // only through setHovering
    Published<bool> pressed{false};                  // only through setPressed (or a state change)
    Published<NotchGeometry> geometry;
    Published<double> horizontalNudge{0};
    Published<double> swipeNudge{0};
    Published<double> pluckStretch{0};
    Published<double> swipeStretch{0};
    Published<std::optional<QString>> islandMainID;
    // The island surface's and the detached pill's frames in the panel's canvas space (origin at
    // the panel's top left, y down) as the views last laid them out; a null or empty rectangle
    // means "not laid out" and nothing can hit it.
    Published<QRectF> islandRect{QRectF()};
    Published<QRectF> pillRect{QRectF()};

    // Told exactly once per state change: (old, new, reason).
    std::function<void(VeskState, VeskState, Reason)> onStateChange;

    // Does nothing when `state` is already the value; otherwise stores it, clears `pressed`
    // (without animation) and calls onStateChange.
    void set(VeskState newState, Reason reason);
    // Animated with the hover spring, or the reduced curve while motion is reduced.
    void setHovering(bool hovering);
    // Animated with the press spring when turning on and the release spring when turning off.
    void setPressed(bool pressed);

    // Sets an offset and moves its presented value with `animation` (none: at once).
    void setSwipeNudge(double value, std::optional<Animation> animation = std::nullopt);
    void setPluckStretch(double value, std::optional<Animation> animation = std::nullopt);
    void setSwipeStretch(double value, std::optional<Animation> animation = std::nullopt);

    // Presented values, 0 to 1 for the flags (springs may overshoot a little).
    const AnimatedValue& hoverProgress() const { return m_hoverProgress; }
    const AnimatedValue& pressProgress() const { return m_pressProgress; }
    const AnimatedValue& presentedSwipeNudge() const { return m_swipeNudge; }
    const AnimatedValue& presentedPluckStretch() const { return m_pluckStretch; }
    const AnimatedValue& presentedSwipeStretch() const { return m_swipeStretch; }

    // The engine the views animate with as well (may be null: everything immediate).
    AnimationEngine* animationEngine() const { return m_engine; }

private:
    AnimationEngine* m_engine;
    AnimatedValue m_hoverProgress;
    AnimatedValue m_pressProgress;
    AnimatedValue m_swipeNudge;
    AnimatedValue m_pluckStretch;
    AnimatedValue m_swipeStretch;
};

QString toString(IslandModel::Reason reason);
// The reason whose raw value is exactly `text`; none for anything else.
std::optional<IslandModel::Reason> reasonFromString(const QString& text);

} // namespace vesk
