/*
 * Draws a round toggle that never flips itself: a click only emits the signal, and the glyph
 * changes when the owner calls setShowing. Press animation and state changes both end in update(),
 * so all drawing happens in paintEvent.
 */
#include "vesk/music/views/QueueButton.h"

#include "vesk/island/drawing/Symbols.h"

#include <QPainter>

#include <cmath>

namespace vesk {

QueueButton::QueueButton(AnimationEngine* engine, QWidget* parent) : QAbstractButton(parent), m_press(engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(40, 40);
    setAccessibleName(QStringLiteral("Up Next"));
    m_press.onChange = [this] { update(); };
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
}

void QueueButton::setShowing(bool showing)
{
    if (showing == m_showing)
        return;
    m_showing = showing;
    setAccessibleName(showing ? QStringLiteral("Close Up Next") : QStringLiteral("Up Next"));
    update();
}

bool QueueButton::hitButton(const QPoint& pos) const
{
    // The whole 34-point circle.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    // Measured from the centre (20, 20): a press at (37, 20) is exactly 17 away and counts, one at
    // (5, 5) is about 21 away and does not.
    return std::hypot(d.x(), d.y()) <= 17;
}

void QueueButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The origin moves to the centre before scaling, so the press shrinks or grows the button
    // around its middle.
    p.translate(c);
    p.scale(m_press.scale(), m_press.scale());
    if (m_showing) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(std::lround(0.18 * 255))));
        p.drawEllipse(QPointF(), 17, 17);
    }
    const QString symbol = m_showing ? QStringLiteral("xmark") : QStringLiteral("list.bullet");
    const QSizeF size = Symbols::sizeForPointSize(symbol, m_showing ? 13 : 17);
    QColor ink(Qt::white);
    ink.setAlphaF(m_showing ? 1.0f : 0.85f);
    Symbols::paint(p, symbol, QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), ink,
                   Symbols::Weight::semibold);
}

} // namespace vesk
