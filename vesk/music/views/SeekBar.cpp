#include "vesk/music/views/SeekBar.h"

#include "vesk/core/TimerText.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double spacing = 8;
constexpr double minimumLabel = 30;
const QChar minus(0x2212);

double positionAt(const NowPlayingInfo& info, const QDateTime& now, double duration)
{
    if (!info.positionKnown)
        return 0;
    double position = info.elapsed;
    if (info.isPlaying && info.elapsedAt.isValid())
        position += std::max(0.0, info.elapsedAt.msecsTo(now) / 1000.0);
    if (info.duration)
        position = std::min(position, duration);
    return std::isfinite(position) ? position : 0;
}

} // namespace

SeekBar::Reading SeekBar::read(const NowPlayingInfo& info, const QDateTime& now, std::optional<double> dragFraction)
{
    Reading r;
    r.duration = info.duration && std::isfinite(*info.duration) ? *info.duration : 0;
    const double position = positionAt(info, now, r.duration);
    r.position = dragFraction ? *dragFraction * r.duration : position;
    r.fraction = r.duration > 0 ? std::clamp(r.position / r.duration, 0.0, 1.0) : 0;
    r.enabled = r.duration > 0;
    const bool shown = info.positionKnown || dragFraction.has_value();
    const double whole = std::floor(std::max(0.0, r.position));
    if (shown)
        r.elapsed = formatTimerClock(whole);
    if (r.duration > 0 && shown)
        r.remaining = minus + formatTimerClock(std::max(0.0, r.duration - whole));
    return r;
}

std::optional<double> SeekBar::adjusted(const NowPlayingInfo& info, const QDateTime& now, bool increment)
{
    const Reading r = read(info, now, std::nullopt);
    if (r.duration <= 0)
        return std::nullopt;
    return std::clamp(r.position + (increment ? 10 : -10), 0.0, r.duration);
}

SeekBar::SeekBar(Scheduler& scheduler, Clock clock, Style style, QWidget* parent)
    : QWidget(parent),
      m_scheduler(scheduler),
      m_clock(std::move(clock)),
      m_style(style)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Playback position"));
    setFixedHeight(14);
}

QSize SeekBar::sizeHint() const
{
    return {200, 14};
}

void SeekBar::setInfo(const NowPlayingInfo& info)
{
    if (info == m_info)
        return;
    const bool playingChanged = info.isPlaying != m_info.isPlaying;
    m_info = info;
    if (playingChanged && isVisible())
        scheduleTick();
    update();
}

void SeekBar::scheduleTick()
{
    // Hourly while paused: the labels cannot change, only a new report changes them.
    m_tick = m_scheduler.schedule(m_info.isPlaying ? 1 : 3600, [this] {
        update();
        scheduleTick();
    });
}

double SeekBar::labelWidth() const
{
    QFont font = this->font();
    font.setPointSizeF(m_style.timeFont);
    const QFontMetricsF metrics(font);
    return std::max(minimumLabel, metrics.horizontalAdvance(QStringLiteral("00:00")));
}

QRectF SeekBar::trackRect() const
{
    const double label = labelWidth();
    const double left = label + spacing;
    const double right = width() - label - spacing;
    return {left, height() / 2.0 - 1.5, std::max(0.0, right - left), 3};
}

void SeekBar::paintEvent(QPaintEvent*)
{
    const Reading r = reading();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPointSizeF(m_style.timeFont);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    p.setFont(font);
    QColor text(Qt::white);
    text.setAlphaF(float(std::clamp(m_style.timeOpacity, 0.0, 1.0)));
    p.setPen(text);
    const double label = labelWidth();
    p.drawText(QRectF(0, 0, label, height()), Qt::AlignCenter, r.elapsed);
    p.drawText(QRectF(width() - label, 0, label, height()), Qt::AlignCenter, r.remaining);

    const QRectF track = trackRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, r.enabled ? 60 : 30));
    p.drawRoundedRect(track, 1.5, 1.5);
    QRectF filled = track;
    filled.setWidth(track.width() * r.fraction);
    p.setBrush(QColor(255, 255, 255, r.enabled ? 235 : 90));
    p.drawRoundedRect(filled, 1.5, 1.5);
    if (r.enabled) {
        const QPointF thumb(track.left() + track.width() * r.fraction, track.center().y());
        p.drawEllipse(thumb, 5, 5);
    }
}

void SeekBar::dragTo(double x)
{
    const QRectF track = trackRect();
    if (track.width() <= 0)
        return;
    m_clearDrag.cancel();
    m_drag = std::clamp((x - track.left()) / track.width(), 0.0, 1.0);
    update();
}

void SeekBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !reading().enabled) {
        event->ignore();
        return;
    }
    m_dragging = true;
    dragTo(event->position().x());
}

void SeekBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        dragTo(event->position().x());
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    const Reading r = reading();
    if (r.duration <= 0 || !m_drag)
        return;
    if (m_seek)
        m_seek(*m_drag * r.duration);
    // Holds the chosen point until the source has had time to report it.
    m_clearDrag = m_scheduler.schedule(0.8, [this] {
        m_drag.reset();
        update();
    });
}

void SeekBar::keyPressEvent(QKeyEvent* event)
{
    const bool up = event->key() == Qt::Key_Right || event->key() == Qt::Key_Up;
    const bool down = event->key() == Qt::Key_Left || event->key() == Qt::Key_Down;
    if (!up && !down) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (const std::optional<double> target = adjusted(m_info, m_clock(), up); target && m_seek)
        m_seek(*target);
}

void SeekBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleTick();
}

void SeekBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.cancel();
}

} // namespace vesk
