#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/LoopingValue.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// The small pieces that give the island's moving parts their motion. Each turns one or two numbers
// into a fixed combination of scale, offset, blur and opacity (a LayerEffect); the layout applies the
// effects to the layers' rectangles, and the painter draws with the resulting transforms.
namespace vesk {

struct BlurScaleFade;

// The phase of a pill that leaves or rejoins the notch.
enum class PillBeat { emerging, detached, returning };
QString toString(PillBeat beat);

// A layer's scale about an anchor (a unit point of the layer's own rectangle: (0.5, 0) is the top
// centre), then an offset, a blur radius (edges blur out into transparency) and an opacity.
struct LayerEffect {
    double scaleX = 1;
    double scaleY = 1;
    QPointF anchor{0.5, 0.5};
    double dx = 0;
    double dy = 0;
    double blur = 0;
    double opacity = 1;

    // Maps points of a layer laid out at `rect` to where the effect draws them.
    QTransform transform(const QRectF& rect) const;

    bool operator==(const LayerEffect&) const = default;
};

// Anchors of the effects, as unit points of the layer's rectangle.
inline constexpr QPointF topCentre{0.5, 0};
inline constexpr QPointF centre{0.5, 0.5};
inline constexpr QPointF leadingCentre{0, 0.5};
inline constexpr QPointF trailingCentre{1, 0.5};

// A blur-scale-fade modifier as a layer effect anchored at the top centre.
LayerEffect asEffect(const BlurScaleFade& m);

// The sideways shake of a finished timer's detached pill: one keyframe track of a rest and four
// swings settling back to 0. The track plays once each time the shake becomes active (the engine
// ticks only while it plays); outside the track, and while not active, the offset is 0.
class AlarmShake final {
public:
    explicit AlarmShake(AnimationEngine* engine = nullptr) : m_driver(engine) {}

    static constexpr double trackDuration = 1.13;

    // The track's horizontal offset `elapsed` seconds after it started; 0 outside the track.
    static double offset(double elapsed);

    bool active() const { return m_active; }
    // Turning it on starts the track; turning it off ends it at once.
    void setActive(bool active);
    // The offset of the track at the engine's current time.
    LayerEffect effect() const;

private:
    AnimatedValue m_driver; // keeps the engine's frames coming while the track plays
    bool m_active = false;
    double m_start = 0;
};

// Builds content first in its hidden form and reveals it one main-loop turn after it appears, so
// the content's own animation runs. `revealed` never returns to false for the life of the object.
class RevealAfterAppear {
public:
    explicit RevealAfterAppear(std::function<void()> onReveal = {}) : m_onReveal(std::move(onReveal)) {}

    bool revealed() const { return m_revealed; }
    // Call when the content comes on screen; the reveal follows on the next turn of the main loop,
    // only while both this object and `context` live.
    void appeared(QObject* context);

private:
    ScheduledWork m_reveal; // the reveal on the next turn
    bool m_revealed = false;
    bool m_appeared = false;
    std::function<void()> m_onReveal;
};

// The transition of a bubble splitting off the island: progress 0 = still inside, 1 = split off.
struct BubbleSplit {
    double progress = 1;
    double travel = 0;

    LayerEffect effect() const;
};

// Scales and blurs content that was laid out for `target` while its surface is still `size`.
struct GrowWithSurface {
    QSizeF size;
    QSizeF target;
    bool active = false;

    double scale() const;
    LayerEffect effect() const;
};

// Places a pill relative to the notch for each beat and moves it between the poses. A new pill
// first shows in the returning pose (tucked under the island) and, one main-loop turn after it
// appears, springs out to its beat; with reduce motion it shows its beat at once and never moves
// vertically.
class PillBeatMotion final {
public:
    explicit PillBeatMotion(AnimationEngine* engine = nullptr);

    // The pose of a beat: scale about the top centre, blur, and the vertical offset below the top
    // of the notch.
    static LayerEffect pose(PillBeat beat, bool reduced, double notchHeight);
    // The animation of a change to `beat` after the first appearance.
    static Animation changeAnimation(PillBeat beat, bool reduced);

    // Call once when the pill comes on screen; `context` guards the delayed step.
    void appear(PillBeat beat, bool reduced, QObject* context);
    // A later change of the wanted beat; repeats of the displayed beat do nothing.
    void setBeat(PillBeat beat, bool reduced);

    // The beat displayed: `shown` once set, else the wanted beat.
    PillBeat displayed() const { return m_shown.value_or(m_beat); }
    std::optional<PillBeat> shown() const { return m_shown; }
    // The presented pose for a notch of `notchHeight`.
    LayerEffect effect(double notchHeight) const;
    bool isMoving() const;

private:
    void moveTo(PillBeat beat, bool reduced, const std::optional<Animation>& animation);

    PillBeat m_beat = PillBeat::detached;
    std::optional<PillBeat> m_shown;
    bool m_appeared = false;
    AnimatedValue m_scale;
    AnimatedValue m_blur;
    AnimatedValue m_offset; // below the notch's height
    ScheduledWork m_emerge; // the spring out on the next turn
};

// Stretches a bubble pulled sideways; pull 0 … 1 (outside clamped, not a number counts as 1).
struct BubbleDrag {
    double pull = 0;

    LayerEffect effect() const;
};

} // namespace vesk
