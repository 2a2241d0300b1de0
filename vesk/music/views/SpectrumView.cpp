#include "vesk/music/views/SpectrumView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr std::array<double, 4> tallBase{8, 14, 10, 6};
constexpr std::array<double, 4> shortBase{7, 12, 8, 5};
constexpr std::array<double, 4> frequency{5.1, 6.7, 4.3, 7.9}; // radians per second

} // namespace

double SpectrumView::baseHeight(int bar, bool tall)
{
    return (tall ? tallBase : shortBase)[std::size_t(bar)];
}

std::array<double, SpectrumView::samples + 1> SpectrumView::levels(int bar, bool tall)
{
    const double height = viewHeight(tall);
    const double base = baseHeight(bar, tall);
    const double f = frequency[std::size_t(bar)];
    const double partner = frequency[std::size_t((bar + 2) % 4)];
    std::array<double, samples + 1> out{};
    for (int j = 0; j < samples; ++j) {
        const double t = j * loopSeconds / samples;
        const double a = std::sin(f * t + 1.7 * bar);
        const double c = std::sin(t * partner * 0.6);
        out[std::size_t(j)] = std::max(std::min(((c + a) * 0.5 * 0.35 + 0.75) * base, height), 3.0);
    }
    out[samples] = out[0];
    return out;
}

SpectrumView::Input SpectrumView::input(bool playing, bool tall, const std::optional<QColor>& tint, bool reduceMotion,
                                        bool visible)
{
    QColor color = tint.value_or(QColor(Qt::white));
    color.setAlphaF(playing ? 0.95f : 0.4f);
    return {playing, playing && !reduceMotion && visible, tall, color};
}

SpectrumView::SpectrumView(AnimationEngine* engine, QWidget* parent)
    : QWidget(parent),
      m_loop(engine, Animation::linear(loopSeconds), LoopingValue::Mode::restart)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(drawnWidth, viewHeight(false));
    // The bars repaint themselves; the island around them need not lay out again on every frame.
    // Their loop holds twelve heights a second, so 30 frames a second still shows every step
    // smoothly at half the cost of the island's usual rate (a redraw costs the same however small).
    m_loop.setLocal(true);
    m_loop.setFrameInterval(frameIntervalMs);
    m_loop.onChange = [this](double) { QWidget::update(); };
}

QSize SpectrumView::sizeHint() const
{
    return {drawnWidth, viewHeight(m_state && m_state->tall)};
}

void SpectrumView::apply(const Input& input)
{
    if (m_state == input)
        return;
    m_state = input;
    setFixedSize(drawnWidth, viewHeight(input.tall));
    m_loop.stop(0);
    if (input.moving) {
        for (int i = 0; i < 4; ++i)
            m_levels[std::size_t(i)] = levels(i, input.tall);
        if (isVisible())
            m_loop.start();
    }
    QWidget::update();
}

std::array<double, 4> SpectrumView::heights() const
{
    std::array<double, 4> out{};
    if (!m_state)
        return out;
    for (int i = 0; i < 4; ++i) {
        if (!m_state->playing) {
            out[std::size_t(i)] = restHeight;
        } else if (!m_loop.isRunning()) {
            out[std::size_t(i)] = baseHeight(i, m_state->tall);
        } else {
            const double position = std::clamp(m_loop.value(), 0.0, 1.0) * samples;
            const int j = std::min(int(position), samples - 1);
            const auto& loop = m_levels[std::size_t(i)];
            out[std::size_t(i)] = loop[std::size_t(j)] + (loop[std::size_t(j + 1)] - loop[std::size_t(j)]) * (position - j);
        }
    }
    return out;
}

QRectF SpectrumView::barRect(int bar) const
{
    const double h = heights()[std::size_t(bar)];
    const double middle = viewHeight(m_state && m_state->tall) / 2.0;
    return {barX[std::size_t(bar)], middle - h / 2, barWidth, h};
}

void SpectrumView::paintEvent(QPaintEvent*)
{
    if (!m_state)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_state->color);
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(barRect(i), 1.25, 1.25);
}

void SpectrumView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_state && m_state->moving)
        m_loop.start();
}

void SpectrumView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_loop.stop(0);
}

} // namespace vesk
