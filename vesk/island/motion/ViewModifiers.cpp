/*
 * Turns a beat, a progress, a size ratio or a pull into a LayerEffect, and transform() maps a
 * laid-out rectangle to where that effect draws it. BubbleSplit, GrowWithSurface and BubbleDrag
 * compute from their own fields alone. AlarmShake and PillBeatMotion keep state and read the
 * engine's clock or animated values, so their effect() has to be read again for each frame.
 * RevealAfterAppear and PillBeatMotion put off a step to the next main-loop turn, so that a first,
 * hidden pose can be drawn before the motion starts.
 */
#include "vesk/island/motion/ViewModifiers.h"

#include "vesk/core/MainThread.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/BlurScaleFade.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk {

QString toString(PillBeat beat)
{
    switch (beat) {
    case PillBeat::emerging: return QStringLiteral("emerging");
    case PillBeat::detached: return QStringLiteral("detached");
    case PillBeat::returning: return QStringLiteral("returning");
    }
    // Reached only by a value outside the enumerators; it gives a null string.
    return {};
}


QTransform LayerEffect::transform(const QRectF& rect) const
{
    const double ax = rect.x() + anchor.x() * rect.width();
    const double ay = rect.y() + anchor.y() * rect.height();
    // Qt composes row-vector style: the first call is applied last, so build offset ∘ scale-about-anchor.
    QTransform t;
    t.translate(finiteOrZero(dx), finiteOrZero(dy));
    // With rect (100, 0, 200, 40), anchor (0.5, 0), scale 0.5 and dx 10, ax is 200: the left edge
    // 100 becomes -100, then -50, then 150, and the offset makes it 160. The offset itself is not
    // scaled.
    t.translate(ax, ay);
    t.scale(finiteOr(scaleX, 1), finiteOr(scaleY, 1));
    t.translate(-ax, -ay);
    return t;
}

LayerEffect asEffect(const BlurScaleFade& m)
{
    LayerEffect e;
    e.anchor = topCentre;
    e.scaleX = e.scaleY = m.scale;
    e.blur = m.blur;
    e.opacity = m.opacity;
    return e;
}

// --- AlarmShake -------------------------------------------------------------------------------

double AlarmShake::offset(double elapsed)
{
    // The keyframes as (time reached, value): a rest, four swings, a settle. The curve through them
    // is a cubic spline whose slope at each inner keyframe follows its neighbours, starting and
    // ending at rest, so the motion stays smooth through every keyframe.
    static constexpr std::array<std::array<double, 2>, 7> keys{{
        {0.0, 0.0}, {0.25, 0.0}, {0.41, 3.5}, {0.57, -3.5}, {0.73, 2.0}, {0.89, -1.5}, {1.13, 0.0}}};
    // A NaN fails both range comparisons and would run through the spline into the offset, hence
    // the separate test.
    if (!std::isfinite(elapsed) || elapsed <= 0 || elapsed >= trackDuration)
        return 0;
    auto slope = [](std::size_t i) {
        // At rest at both ends, and at the end of a rest (a keyframe that holds its value).
        if (i == 0 || i + 1 == keys.size() || keys[i][1] == keys[i - 1][1])
            return 0.0;
        // Slope in units per second across both neighbours: at 0.41 s it is (-3.5 - 0) / (0.57 -
        // 0.25), about -10.9.
        return (keys[i + 1][1] - keys[i - 1][1]) / (keys[i + 1][0] - keys[i - 1][0]);
    };
    std::size_t i = 0;
    // Finds the segment that holds the time: 0.5 s stops at i = 2, between 0.41 and 0.57. The
    // bound on i keeps keys[i + 1] inside the array.
    while (i + 2 < keys.size() && elapsed > keys[i + 1][0])
        ++i;
    const double t0 = keys[i][0], t1 = keys[i + 1][0];
    const double h = t1 - t0;
    const double s = (elapsed - t0) / h;
    const double s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Cubic Hermite form: h00 and h01 weigh the end values, h10 and h11 the end slopes. The slopes
    // are per second while s runs from 0 to 1, so each is multiplied by the segment's length h.
    return h00 * keys[i][1] + h10 * h * slope(i) + h01 * keys[i + 1][1] + h11 * h * slope(i + 1);
}

void AlarmShake::setActive(bool active)
{
    // Repeating the current state must not restart a track that is playing.
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        auto* engine = m_driver.engine();
        m_start = engine ? engine->now() : 0;
        m_driver.setImmediately(0);
        // effect() never reads the driver's value, so this easing does not shape the shake; only
        // the length matters, and it has to equal the track's.
        m_driver.animateTo(1, Animation::easeInOut(trackDuration));
    } else {
        m_driver.setImmediately(0);
    }
}

LayerEffect AlarmShake::effect() const
{
    LayerEffect e;
    auto* engine = m_driver.engine();
    if (m_active && engine)
        e.dx = offset(engine->now() - m_start);
    return e;
}

// --- RevealAfterAppear ------------------------------------------------------------------------

void RevealAfterAppear::appeared(QObject* context)
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_reveal = nextTurn([this, context = QPointer<QObject>(context)] {
        // A context that is null or destroyed by now drops the reveal.
        if (!context || m_revealed)
            return;
        // Set before the callback, so that revealed() is already true inside it.
        m_revealed = true;
        if (m_onReveal)
            m_onReveal();
    });
}

// --- PillBeatMotion ---------------------------------------------------------------------------

PillBeatMotion::PillBeatMotion(AnimationEngine* engine) : m_scale(engine, 1), m_blur(engine, 0), m_offset(engine, 8) {}

// For a notch height of 32 the offsets are 26 emerging, 40 detached and 8 returning. With reduced
// motion every beat sits at 40, and only the scale differs, 0.98 against 1.
LayerEffect PillBeatMotion::pose(PillBeat beat, bool reduced, double notchHeight)
{
    LayerEffect e;
    e.anchor = topCentre;
    double base = 8;
    switch (beat) {
    case PillBeat::emerging:
        e.scaleX = e.scaleY = reduced ? 0.98 : 0.62;
        base = reduced ? 8 : -6;
        break;
    case PillBeat::detached:
        e.scaleX = e.scaleY = 1.0;
        base = 8;
        break;
    case PillBeat::returning:
        e.scaleX = e.scaleY = reduced ? 0.98 : 0.4;
        e.blur = reduced ? 0 : 3;
        base = reduced ? 8 : -24;
        break;
    }
    e.dy = finiteOrZero(notchHeight) + base;
    return e;
}

Animation PillBeatMotion::changeAnimation(PillBeat beat, bool reduced)
{
    if (reduced)
        return VeskMotion::reduced;
    return beat == PillBeat::returning ? VeskMotion::settle : VeskMotion::emerge;
}

void PillBeatMotion::moveTo(PillBeat beat, bool reduced, const std::optional<Animation>& animation)
{
    // Height 0 leaves only the part relative to the notch in m_offset. effect() adds the current
    // height, so a change of notch height shows at once and does not disturb a running animation.
    const LayerEffect p = pose(beat, reduced, 0);
    if (animation) {
        m_scale.animateTo(p.scaleX, *animation);
        m_blur.animateTo(p.blur, *animation);
        m_offset.animateTo(p.dy, *animation);
    } else {
        m_scale.setImmediately(p.scaleX);
        m_blur.setImmediately(p.blur);
        m_offset.setImmediately(p.dy);
    }
}

void PillBeatMotion::appear(PillBeat beat, bool reduced, QObject* context)
{
    m_beat = beat;
    if (m_appeared)
        return;
    m_appeared = true;
    if (reduced) {
        m_shown = beat;
        moveTo(beat, true, std::nullopt);
        return;
    }
    // Drawn first tucked in, then sprung out to the wanted beat on the next turn.
    m_shown = PillBeat::returning;
    moveTo(PillBeat::returning, false, std::nullopt);
    m_emerge = nextTurn([this, context = QPointer<QObject>(context)] {
        if (!context)
            return;
        // Reads m_beat instead of a captured beat, so a beat that changed since appear() wins.
        m_shown = m_beat;
        moveTo(m_beat, false, VeskMotion::emerge);
    });
}

void PillBeatMotion::setBeat(PillBeat beat, bool reduced)
{
    // Compares with the wanted beat, which differs from displayed() between appear() and the turn
    // after it.
    if (beat == m_beat)
        return;
    m_beat = beat;
    m_shown = beat;
    moveTo(beat, reduced, changeAnimation(beat, reduced));
}

LayerEffect PillBeatMotion::effect(double notchHeight) const
{
    LayerEffect e;
    e.anchor = topCentre;
    e.scaleX = e.scaleY = m_scale.value();
    // An animation that overshoots on its way to 0 would otherwise give a negative radius.
    e.blur = std::max(0.0, m_blur.value());
    e.dy = finiteOrZero(notchHeight) + m_offset.value();
    return e;
}

bool PillBeatMotion::isMoving() const { return m_scale.isMoving() || m_blur.isMoving() || m_offset.isMoving(); }

// --- BubbleSplit ------------------------------------------------------------------------------

LayerEffect BubbleSplit::effect() const
{
    // Progress is not clamped, so an overshoot carries into scale and offset; only the opacity is
    // limited. At 0.2 the scales are 0.48 and 0.68 and the opacity is 0.5; from 0.4 on the layer
    // is opaque.
    const double t = finiteOr(progress, 1);
    LayerEffect e;
    e.anchor = leadingCentre;
    e.scaleX = 0.35 + 0.65 * t;
    e.scaleY = 0.6 + 0.4 * t;
    e.dx = -(1 - t) * finiteOrZero(travel);
    e.opacity = std::clamp(2.5 * t, 0.0, 1.0);
    return e;
}

// --- GrowWithSurface --------------------------------------------------------------------------

double GrowWithSurface::scale() const
{
    if (!active)
        return 1;
    double r = 1;
    // The smaller ratio makes the content fit both ways: size 200 by 60 for target 400 by 100
    // gives 0.5. A target side of 1 or less skips the division and leaves 1.
    if (target.width() > 1 && target.height() > 1 && std::isfinite(size.width()) && std::isfinite(size.height()))
        r = std::min(size.width() / target.width(), size.height() / target.height());
    if (std::isnan(r))
        return 0.25;
    return std::max(std::min(r, 1.0), 0.25);
}

LayerEffect GrowWithSurface::effect() const
{
    LayerEffect e;
    e.anchor = topCentre;
    const double s = scale();
    e.scaleX = e.scaleY = s;
    // scale() stays between 0.25 and 1, so the base of the power is never negative. Scale 0.5
    // gives a blur of about 19.8, and the floor of 0.25 about 25.2.
    e.blur = active ? 30 * std::pow(1 - s, 0.6) : 0;
    return e;
}

// --- BubbleDrag -------------------------------------------------------------------------------

LayerEffect BubbleDrag::effect() const
{
    // std::clamp would pass a NaN through, so it is caught first. At pull 0.5 the scales are 1.175
    // and 0.94 and the offset is -13.
    const double t = std::isnan(pull) ? 1.0 : std::clamp(pull, 0.0, 1.0);
    LayerEffect e;
    e.anchor = trailingCentre;
    e.scaleX = 1 + 0.35 * t;
    e.scaleY = 1 - 0.12 * t;
    e.dx = -26 * t;
    return e;
}

} // namespace vesk
