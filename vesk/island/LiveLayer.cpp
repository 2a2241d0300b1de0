/*
 * Provides a value that loops on the animation engine, a text clock that ticks once a second and a
 * dot that breathes. The two widgets work only while visible: their show events start the motion
 * or the tick and their hide events stop it. The clock keeps at most one live tick, which rewrites
 * the text and schedules its successor, and replacing a shared token cancels it. The dot reads its
 * opacity from the looping value each time it paints.
 */
#include "vesk/island/LiveLayer.h"

#include "vesk/island/SurfaceMetrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace vesk {

QString toString(PillBeat beat)
{
    switch (beat) {
    case PillBeat::emerging: return QStringLiteral("emerging");
    case PillBeat::detached: return QStringLiteral("detached");
    case PillBeat::returning: return QStringLiteral("returning");
    }
    // Reached only by a value that is none of the named beats.
    return {};
}

namespace {

// Created on first use and shared by the clocks that are given no scheduler of their own.
Scheduler& mainScheduler()
{
    static MainQueueScheduler scheduler;
    return scheduler;
}

} // namespace

// MARK: LoopingValue

LoopingValue::LoopingValue(AnimationEngine* engine, Animation run, Mode mode)
    : m_engine(engine)
    , m_run(run)
    , m_mode(mode)
    , m_value(engine, 0)
{
    // Looks up onChange at each call, so an owner can set it after construction, as PulseDot does.
    m_value.onChange = [this](double v) {
        if (onChange)
            onChange(v);
    };
}

LoopingValue::~LoopingValue()
{
    // The connection's context is the engine and its lambda holds this object's pointer, so Qt
    // wouldn't drop it by itself; a later frame would call into a destroyed object.
    QObject::disconnect(m_frame);
}

void LoopingValue::start()
{
    // A second start() would otherwise connect the frame handler twice. Without an engine the
    // value never runs.
    if (m_running || !m_engine)
        return;
    m_running = true;
    // The next leg starts after the frame that finished the last one; reversing inside the value's
    // own change callback would be undone by the engine settling it.
    m_frame = QObject::connect(m_engine, &AnimationEngine::frame, m_engine, [this] {
        if (m_running && !m_value.isMoving() && m_engine->isVisible())
            next();
    });
    next();
}

// If the loop isn't running, the call returns early and rest is not applied.
void LoopingValue::stop(double rest)
{
    if (!m_running)
        return;
    m_running = false;
    QObject::disconnect(m_frame);
    m_value.setImmediately(rest);
}

void LoopingValue::next()
{
    if (!m_engine || !m_engine->isVisible())
        return; // nothing would be seen; resumes with the next visible frame or start()
    if (m_mode == Mode::autoreverse) {
        Animation leg = m_run;
        // Every autoreverse leg, including the first, runs without the delay, while restarting
        // runs keep the one in m_run.
        leg.delay = 0;
        // The direction comes from the current position: from 0 it heads to 1, and from 1 back to
        // 0.
        m_value.animateTo(m_value.value() >= 0.5 ? 0.0 : 1.0, leg);
    } else {
        m_value.setImmediately(0);
        m_value.animateTo(1.0, m_run);
    }
}

// MARK: ClockText

ClockText::ClockText(QWidget* parent, Scheduler* scheduler, Clock clock)
    : QWidget(parent)
    , m_scheduler(scheduler ? scheduler : &mainScheduler())
    , m_clock(clock ? std::move(clock) : systemClock())
    , m_font(makeFont(11, QFont::Normal))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_label);
}

ClockText::~ClockText() = default;

QFont ClockText::makeFont(double size, QFont::Weight weight) const
{
    QFont f = font();
    // A point size must be above zero, so a non-finite or too small size becomes 1.
    f.setPointSizeF(std::max(1.0, finiteOrZero(size)));
    f.setWeight(weight);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// Rounds up to whole seconds: 59.2 gives "1:00" and 3661 gives "1:01:01". Negative and non-finite
// input gives "0:00", and the cap keeps the conversion to qint64 in range.
QString ClockText::clockText(double seconds)
{
    const double s = std::isfinite(seconds) ? std::max(0.0, std::ceil(seconds)) : 0.0;
    const qint64 total = qint64(std::min(s, 9.0e15));
    const qint64 h = total / 3600, m = (total % 3600) / 60, sec = total % 60;
    if (total >= 3600)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(total / 60).arg(sec, 2, 10, QLatin1Char('0'));
}

// Fixed text wins over a start time, and with neither the text is empty.
QString ClockText::currentText() const
{
    if (m_fixed)
        return *m_fixed;
    if (m_since) {
        const double elapsed = double(m_since->msecsTo(m_clock())) / 1000.0;
        // Elapsed time is floored first because clockText() rounds up: 59.9 seconds must still
        // read "0:59". A start time in the future reads "0:00".
        return clockText(std::floor(std::max(elapsed, 0.0)));
    }
    return {};
}

void ClockText::update(const Config& config)
{
    const QFont newFont = makeFont(config.size, config.weight);
    // Compared before the members are overwritten. Only a changed source restarts the timer, so a
    // new colour or font leaves the pending tick alone.
    const bool sourceChanged = m_since != config.since || m_fixed != config.fixed;
    m_since = config.since;
    m_fixed = config.fixed;
    m_label = config.accessibilityLabel;
    setAccessibleName(m_label);
    if (newFont != m_font) {
        m_font = newFont;
        m_shown.clear(); // the next refresh writes the text again
        updateGeometry();
    }
    if (m_color != config.color || m_alignment != config.alignment) {
        m_color = config.color;
        m_alignment = config.alignment;
        QWidget::update();
    }
    refresh();
    if (sourceChanged)
        restartTimer();
}

void ClockText::refresh()
{
    const QString text = currentText();
    if (text == m_shown)
        return;
    // The size hint is renewed only when the number of characters changes, as from "9:59" to
    // "10:00".
    const bool lengthChanged = text.size() != m_shown.size();
    m_shown = text;
    setAccessibleDescription(text);
    if (lengthChanged)
        updateGeometry();
    QWidget::update();
}

void ClockText::restartTimer()
{
    // A fresh token cancels any tick already scheduled.
    m_tickToken = std::make_shared<int>(0);
    m_tickPending = false;
    m_nextDelay.reset();
    if (!isVisible() || m_fixed || !m_since)
        return;
    const double elapsed = double(m_since->msecsTo(m_clock())) / 1000.0;
    // 20 ms after the next whole second of elapsed time, so the seconds flip just after it.
    const double fireAt = std::floor(std::max(elapsed, 0.0)) + 1.02;
    // At 3.4 seconds elapsed the tick is due at 4.02, a delay of 0.62. A start 5 seconds ahead
    // gives 6.02, when the text first changes.
    scheduleTick(std::max(0.0, fireAt - elapsed));
}

void ClockText::scheduleTick(double delay)
{
    m_tickPending = true;
    m_nextDelay = delay;
    // The callback must hold the token weakly; a strong copy would keep it alive and
    // restartTimer() could no longer cancel the tick.
    std::weak_ptr<int> token = m_tickToken;
    QPointer<ClockText> self(this);
    m_scheduler->schedule(delay, [self, token] {
        // Covers both a deleted widget and a tick replaced by a newer timer.
        if (!self || token.expired())
            return;
        self->m_tickPending = false;
        self->refresh();
        // Returning here ends the chain of ticks; showEvent() or a new source begins another.
        if (!self->isVisible() || self->m_fixed || !self->m_since)
            return;
        // Realign on every tick, so a late timer (or a sleep) never drifts the flip point.
        const double elapsed = double(self->m_since->msecsTo(self->m_clock())) / 1000.0;
        const double fireAt = std::floor(std::max(elapsed, 0.0)) + 1.02;
        self->scheduleTick(std::max(0.0, fireAt - elapsed));
    }).detach();
}

QSize ClockText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    // Before the first refresh, or after a font change cleared it, m_shown is empty and the text
    // is worked out afresh.
    const QString text = m_shown.isEmpty() ? currentText() : m_shown;
    const double w = std::ceil(fm.horizontalAdvance(text)) + 1;
    const double h = std::ceil(fm.ascent() + fm.descent() + fm.leading());
    return {int(w), int(h)};
}

QRectF ClockText::textRect(const QRectF& bounds) const
{
    const QFontMetricsF fm(m_font);
    const double line = std::ceil(fm.ascent() + fm.descent() + fm.leading());
    return {bounds.x(), bounds.y() + (bounds.height() - line) / 2, bounds.width(), line};
}

void ClockText::paintEvent(QPaintEvent*)
{
    if (m_shown.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_color);
    p.drawText(textRect(rect()), int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, m_shown);
}

void ClockText::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No ticks run while hidden, so the text may be out of date and is renewed before the timer is
    // aligned again.
    refresh();
    restartTimer();
}

void ClockText::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    restartTimer(); // not visible: stops the tick
}

// MARK: PulseDot

PulseDot::PulseDot(AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_color(QColor(255, 59, 48))
    , m_breathe(engine, Animation::easeInOut(0.9), LoopingValue::Mode::autoreverse)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(16, 16);
    // The ring doesn't breathe, so only the dot is repainted, with a pixel of margin for its
    // smoothed edge.
    m_breathe.onChange = [this](double) { QWidget::update(m_layout.dot.toAlignedRect().adjusted(-1, -1, 1, 1)); };
    m_layout = layout(QRectF(rect()));
}

void PulseDot::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    ++m_layoutPasses;
    m_layout = layout(QRectF(rect()));
    QWidget::update();
}

PulseDot::Layout PulseDot::layout(const QRectF& bounds)
{
    const QPointF c = bounds.center();
    // The ring is inset by half its 1.5 pen width, so the stroke stays inside the bounds. In a 16
    // by 16 widget the dot spans 4 to 12.
    return {bounds.adjusted(0.75, 0.75, -0.75, -0.75), QRectF(c.x() - 4, c.y() - 4, 8, 8)};
}

double PulseDot::dotOpacity() const
{
    // Rests at full opacity; breathes down to 45 %.
    return m_breathe.isRunning() ? 0.45 + 0.55 * m_breathe.value() : 1.0;
}

void PulseDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring = m_color;
    ring.setAlphaF(0.35f * m_color.alphaF());
    p.setPen(QPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(m_layout.ring);
    p.setPen(Qt::NoPen);
    // Set after the ring is drawn, so the breathing affects the dot alone.
    p.setOpacity(dotOpacity());
    p.setBrush(m_color);
    p.drawEllipse(m_layout.dot);
}

void PulseDot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ++m_layoutPasses;
    m_layout = layout(QRectF(rect()));
}

void PulseDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_breathe.start();
}

void PulseDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Resting at 1 makes the next start() fade down from full opacity, without a jump.
    m_breathe.stop(1.0);
}

} // namespace vesk
