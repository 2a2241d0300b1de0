/*
 * Shows either a fixed text or the time elapsed since a start date, ticking once a second. A new
 * configuration goes through update, which stores the source, refreshes the text and restarts the
 * timer if the source changed. Each tick refreshes and schedules the next one from the clock, so
 * there is no repeating timer. Ticks run only while the widget is visible and has a start date but
 * no fixed text.
 */
#include "vesk/island/views/ClockText.h"

#include "vesk/island/motion/AnimationEngine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace vesk {

namespace {

} // namespace

ClockText::ClockText(QWidget* parent, Scheduler& scheduler, Clock clock)
    : QWidget(parent)
    , m_scheduler(&scheduler)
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
    // Qt rejects point sizes of 0 or less, so the size is held at 1 or more.
    f.setPointSizeF(std::max(1.0, finiteOrZero(size)));
    f.setWeight(weight);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QString ClockText::clockText(double seconds)
{
    // Part seconds round up: 61.2 becomes 62 and reads 1:02. Negative and non-finite input reads
    // 0:00.
    const double s = std::isfinite(seconds) ? std::max(0.0, std::ceil(seconds)) : 0.0;
    // The cap keeps the conversion to a 64-bit integer in range.
    const qint64 total = qint64(std::min(s, 9.0e15));
    const qint64 h = total / 3600, m = (total % 3600) / 60, sec = total % 60;
    // From an hour on the minutes are padded too, so 3725 reads 1:02:05.
    if (total >= 3600)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(total / 60).arg(sec, 2, 10, QLatin1Char('0'));
}

QString ClockText::currentText() const
{
    // A fixed text wins over a start date.
    if (m_fixed)
        return *m_fixed;
    if (m_since) {
        const double elapsed = double(m_since->msecsTo(m_clock())) / 1000.0;
        // Rounded down first because clockText rounds up: 59.4 seconds elapsed must read 0:59, not
        // 1:00. A start in the future counts as 0.
        return clockText(std::floor(std::max(elapsed, 0.0)));
    }
    return {};
}

void ClockText::update(const Config& config)
{
    const QFont newFont = makeFont(config.size, config.weight);
    // Compared before the new values are stored. An unchanged source leaves the running tick
    // alone.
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
        // Qualified because update(const Config&) hides the base class's update().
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
    // Going from 9:59 to 10:00 needs a wider widget, so the layout is asked again. A text of equal
    // length is just repainted.
    const bool lengthChanged = text.size() != m_shown.size();
    m_shown = text;
    setAccessibleDescription(text);
    if (lengthChanged)
        updateGeometry();
    QWidget::update();
}

void ClockText::restartTimer()
{
    // The old tick is dropped before the checks, so returning early leaves the clock stopped.
    m_tick.cancel();
    m_nextDelay.reset();
    if (!isVisible() || m_fixed || !m_since)
        return;
    const double elapsed = double(m_since->msecsTo(m_clock())) / 1000.0;
    // 20 ms after the next whole second of elapsed time, so the seconds flip just after it.
    const double fireAt = std::floor(std::max(elapsed, 0.0)) + 1.02;
    // At 3.4 seconds elapsed the target is 4.02, a delay of 0.62.
    scheduleTick(std::max(0.0, fireAt - elapsed));
}

void ClockText::scheduleTick(double delay)
{
    m_nextDelay = delay;
    m_tick = m_scheduler->schedule(delay, [this] {
        refresh();
        if (!isVisible() || m_fixed || !m_since)
            return;
        // Realign on every tick, so a late timer (or a sleep) never drifts the flip point.
        const double elapsed = double(m_since->msecsTo(m_clock())) / 1000.0;
        const double fireAt = std::floor(std::max(elapsed, 0.0)) + 1.02;
        scheduleTick(std::max(0.0, fireAt - elapsed));
    });
}

QSize ClockText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    // Before the first refresh nothing is shown yet, so the text to come is measured instead.
    const QString text = m_shown.isEmpty() ? currentText() : m_shown;
    const double w = std::ceil(fm.horizontalAdvance(text)) + 1;
    const double h = std::ceil(fm.ascent() + fm.descent() + fm.leading());
    return {int(w), int(h)};
}

QRectF ClockText::textRect(const QRectF& bounds) const
{
    const QFontMetricsF fm(m_font);
    const double line = std::ceil(fm.ascent() + fm.descent() + fm.leading());
    // A band one line high, centred vertically in the bounds.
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
    // No ticks ran while hidden, so the text is brought up to date before the timer starts again.
    refresh();
    restartTimer();
}

void ClockText::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    restartTimer(); // not visible: stops the tick
}

} // namespace vesk
