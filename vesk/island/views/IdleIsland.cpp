/*
 * Shows a resting island in one of two looks, fixed at construction, and runs one callback when
 * the mouse is released inside its rectangle.
 */
#include "vesk/island/views/IdleIsland.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

IdleIsland::IdleIsland(bool visible, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), m_visible(visible), m_onClick(std::move(onClick))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("vesk"));
}

void IdleIsland::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (!m_visible) {
        // Rounds 0.02 * 255 = 5.1 to an alpha of 5, so the plate is faint but not fully
        // transparent.
        p.fillRect(r, QColor(0, 0, 0, qRound(0.02 * 255)));
        return;
    }
    const double radius = r.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(r, radius, radius);
    p.fillPath(capsule, Qt::black);
    // The edge lies inside the capsule.
    const QRectF inner = r.adjusted(0.3, 0.3, -0.3, -0.3);
    p.setPen(QPen(QColor(255, 255, 255, qRound(0.08 * 255)), 0.6));
    p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
}

void IdleIsland::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged out and released outside does nothing; an empty callback is skipped.
    if (rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
}

} // namespace vesk
