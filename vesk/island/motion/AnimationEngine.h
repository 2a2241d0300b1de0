#pragma once

#include "vesk/island/motion/VeskMotion.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace vesk {

class AnimatedValue;

// `value` when finite, else `fallback`.
double finiteOr(double value, double fallback);
// A finite value or 0: every length goes through this before it is used or turned into an integer.
double finiteOrZero(double value);
// Zero for NaN, infinities and negatives.
double finiteNonNegative(double value);

// Drives every moving value of the island from one 60 Hz timer. The timer runs only while
// something moves and the island can be seen: once everything has settled (or the island becomes
// invisible) it stops, so an idle island costs nothing. Time comes from an injected clock, so tests
// step frames by hand with tick().
class AnimationEngine final : public QObject {
    Q_OBJECT
public:
    // Monotonic seconds.
    using SecondsClock = std::function<double()>;

    explicit AnimationEngine(SecondsClock clock = {}, QObject* parent = nullptr);
    ~AnimationEngine() override;

    static constexpr int frameIntervalMs = 16;

    double now() const { return m_clock(); }

    // While invisible nothing is drawn, so moving values jump to their targets and the timer stays
    // off; becoming visible again needs nothing to catch up.
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    // True while the frame timer runs, and its period: the shortest frame interval of the moving values.
    bool isTicking() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    std::size_t movingCount() const { return m_moving.size(); }

    // Advances every moving value to now(), drops the settled ones and announces the frame; stops
    // the timer when nothing moves any more. Called by the timer; tests call it directly.
    void tick();

signals:
    // After every frame in which at least one value changed.
    void frame();
    // After every frame in which a value other than a local one changed: the island lays itself out
    // again on it. A frame that moved only local values (which repaint their own small view) skips
    // that work.
    void layoutFrame();

private:
    friend class AnimatedValue;
    void start(AnimatedValue* value);
    void remove(AnimatedValue* value);
    void announce(bool laidOut);
    // Runs the timer at the pace the moving values ask for, or stops it when none moves.
    void pace();

    SecondsClock m_clock;
    QTimer m_timer;
    bool m_visible = true;
    std::vector<AnimatedValue*> m_moving;
};

// One animated number: a target that logic sets and a presented value that moves toward it with an
// animation of the catalogue. Springs keep their velocity when retargeted mid-flight; curves start
// afresh from where the value stands. Without an engine (or with a null animation) changes are
// immediate.
class AnimatedValue final {
public:
    explicit AnimatedValue(AnimationEngine* engine = nullptr, double initial = 0);
    ~AnimatedValue();
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    double value() const { return m_value; }
    double velocity() const { return m_velocity; }
    double target() const { return m_target; }
    bool isMoving() const { return m_moving; }
    const Animation& animation() const { return m_animation; }

    void setEngine(AnimationEngine* engine);
    AnimationEngine* engine() const { return m_engine; }

    // A local value affects nothing but its own view, which repaints from onChange: its frames do
    // not make the island lay itself out again.
    void setLocal(bool local) { m_local = local; }
    // Milliseconds between frames while this value moves (the engine's rate unless a value that
    // changes slowly asks for fewer frames); the engine ticks at the shortest interval of all that move.
    void setFrameInterval(int ms);

    void animateTo(double target, const Animation& animation);
    // Jumps to `value` at rest, ending any movement.
    void setImmediately(double value);

    // Called with the presented value whenever it changes (on every frame while moving).
    std::function<void(double)> onChange;

private:
    friend class AnimationEngine;
    // Advances to `now`; returns true once settled.
    bool advance(double now);
    void finish();
    void setValue(double v, double velocity);

    QPointer<AnimationEngine> m_engine;
    double m_value = 0;
    double m_velocity = 0;
    double m_target = 0;
    Animation m_animation{};
    bool m_moving = false;
    bool m_local = false;
    int m_frameInterval = AnimationEngine::frameIntervalMs;
    double m_lastTime = 0;  // springs: time of the last step
    double m_startTime = 0; // when the animation (after its delay) begins
    double m_from = 0;      // curves: where the value stood at the start
};

} // namespace vesk
