/*
 * Paints a ring and a dot whose opacity follows a looping value. Showing the widget starts the
 * loop and hiding it stops it; a change of the value repaints only the dot's area, since the ring
 * does not depend on it. The geometry is cached in m_layout, so painting computes none.
 */
#include "vesk/island/views/PulseDot.h"

#include <QPainter>

namespace vesk {

PulseDot::PulseDot(AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_color(QColor(255, 59, 48))
    , m_breathe(engine, Animation::easeInOut(0.9), LoopingValue::Mode::autoreverse)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(16, 16);
    // The extra pixel on each side takes in the antialiased edge: the dot of 8 at (4, 4) repaints
    // a 10 × 10 area.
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
    // A stroke lies half on each side of its path, so the inset of 0.75 keeps the 1.5 wide ring
    // within the bounds.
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
    m_breathe.stop(1.0);
}

} // namespace vesk
