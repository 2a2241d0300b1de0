/*
 * Shows a timer's progress as a ring whose fill is computed from the clock at every paint, so no
 * progress is stored. New data, showing and resizing all go through one step that cancels the
 * pending tick, repaints and, if the timer runs and the ring is visible, starts a chain of
 * one-shot ticks. Each tick repaints and schedules the next until the timer ends or the ring is
 * hidden.
 */
#include "vesk/island/drawing/LiveRing.h"

#include "vesk/island/model/VeskSurfaceMetrics.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

namespace {

// The result is signed: negative once `to` has passed. An invalid date gives 0, which the callers
// treat as no time left.
double secondsUntil(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

LiveRing::LiveRing(QWidget* parent, Scheduler& scheduler, Clock clock)
    : QWidget(parent)
    , m_scheduler(&scheduler)
    , m_clock(clock ? std::move(clock) : systemClock())
{
    setAttribute(Qt::WA_TranslucentBackground);
}

double LiveRing::elapsedFraction(const TimerInfo& info, bool completed, const QDateTime& now)
{
    // Tested before the duration, so a completed timer shows a full ring even when its duration is
    // zero.
    if (completed)
        return 1;
    const double duration = finiteOrZero(info.duration);
    if (!(duration > 0))
        return 0;
    // A paused remainder takes precedence over the end date, which keeps the fill still while the
    // clock moves on. With 15 s left of 60 the result is 1 - 15 / 60 = 0.75.
    const double left = info.pausedRemaining ? finiteOrZero(*info.pausedRemaining)
                                             : std::max(0.0, secondsUntil(now, info.endDate));
    return std::clamp(1.0 - left / duration, 0.0, 1.0);
}

bool LiveRing::isRunning(const TimerInfo& info, bool completed, const QDateTime& now)
{
    return !completed && !info.pausedRemaining && secondsUntil(now, info.endDate) > 0;
}

QRectF LiveRing::ringRect(const QRectF& bounds, double thickness)
{
    const double t = std::max(0.0, finiteOrZero(thickness));
    // Half the thickness is taken off because the pen is centred on the circle: in a 20-point
    // square with thickness 3 the radius is 8.5 and the stroke's outer edge reaches exactly 10.
    const double r = std::max(0.0, std::min(bounds.width(), bounds.height()) / 2 - t / 2);
    const QPointF c = bounds.center();
    return {c.x() - r, c.y() - r, 2 * r, 2 * r};
}

QPainterPath LiveRing::arcPath(const QRectF& bounds, double thickness, double fraction)
{
    const QRectF ring = ringRect(bounds, thickness);
    QPainterPath p;
    const double f = std::clamp(finiteOrZero(fraction), 0.0, 1.0);
    if (f <= 0 || ring.width() <= 0)
        return p;
    // Qt's angles run counter-clockwise from three o'clock: start at twelve, sweep negative.
    p.arcMoveTo(ring, 90);
    p.arcTo(ring, 90, -360.0 * f);
    return p;
}

void LiveRing::update(const Config& config)
{
    if (m_config == config)
        return; // a repeated update leaves the running ring alone
    // Only the diameter enters the size hint, so other changes skip the layout.
    const bool sizeChanged = !m_config || m_config->diameter != config.diameter;
    m_config = config;
    if (sizeChanged)
        updateGeometry();
    apply();
}

double LiveRing::shownFraction() const
{
    if (!m_config)
        return 0;
    return elapsedFraction(m_config->info, m_config->completed, m_clock());
}

QSize LiveRing::sizeHint() const
{
    const double d = m_config ? std::max(0.0, finiteOrZero(m_config->diameter)) : 0.0;
    // The cap keeps the conversion to int in range for absurd diameters.
    const int side = int(std::ceil(std::min(d, 10000.0)));
    return {side, side};
}

void LiveRing::apply()
{
    // Cancelled first, so that a change to a paused or finished timer leaves no old tick behind.
    m_tick.cancel();
    if (!m_config || width() <= 0)
        return;
    // Qualified because the class's own `update(const Config&)` hides the base overloads.
    QWidget::update();
    if (isVisible() && isRunning(m_config->info, m_config->completed, m_clock()))
        scheduleTick();
}

void LiveRing::scheduleTick()
{
    const QDateTime now = m_clock();
    const double left = secondsUntil(now, m_config->info.endDate);
    const double duration = finiteOrZero(m_config->info.duration);
    // Repaint when the arc has moved about half a device pixel along the circle, and at the end.
    const double radius = ringRect(QRectF(rect()), m_config->thickness).width() / 2;
    const double pixelsPerSecond =
        duration > 0 ? 2 * std::numbers::pi * radius * devicePixelRatioF() / duration : 0;
    // For a 60 s timer with radius 8.5 at pixel ratio 2, the arc moves about 1.78 pixels a second,
    // giving a tick every 0.28 s. Without a usable speed the single tick waits for the end.
    double delay = pixelsPerSecond > 0 ? 0.5 / pixelsPerSecond : left;
    // At most 60 ticks a second, and no tick later than the end date. The inner max keeps the
    // upper bound from dropping below the lower one, which `std::clamp` requires.
    delay = std::clamp(delay, 1.0 / 60.0, std::max(left, 1.0 / 60.0));
    m_tick = m_scheduler->schedule(delay, [this] {
        // Repaints before testing whether to go on, so the tick at the end date still draws the
        // full ring.
        QWidget::update();
        if (isVisible() && m_config && isRunning(m_config->info, m_config->completed, m_clock()))
            scheduleTick();
    });
}

void LiveRing::paintEvent(QPaintEvent*)
{
    if (!m_config || width() <= 0)
        return;
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double t = std::max(0.0, finiteOrZero(m_config->thickness));
    QPen track(QColor(255, 255, 255, 41), t, Qt::SolidLine, Qt::FlatCap); // white at 0.16
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ringRect(bounds, t));
    const QPainterPath arc = arcPath(bounds, t, shownFraction());
    if (!arc.isEmpty()) {
        p.setPen(QPen(m_config->color, t, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(arc);
    }
}

void LiveRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    apply();
}

void LiveRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing has to be saved here: showing the ring again reads the clock afresh and restarts the
    // ticks.
    m_tick.cancel();
}

void LiveRing::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply();
}

} // namespace vesk
