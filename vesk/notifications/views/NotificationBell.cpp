/*
 * Runs one value from 1 down to 0 per ring and derives both the tilt and the opacity of the bell
 * symbol from it at each repaint.
 */
#include "vesk/notifications/views/NotificationBell.h"

#include "vesk/island/drawing/Symbols.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace vesk {

NotificationBell::NotificationBell(AnimationEngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_ringing(engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(16, 16);
    m_ringing.onChange = [this](double) { update(); };
}

void NotificationBell::ring()
{
    ++m_rings;
    // Jumping back to 1 first lets a ring during a ring start over in full.
    m_ringing.setImmediately(1.0);
    m_ringing.animateTo(0.0, Animation::linear(1.2));
}

void NotificationBell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = m_ringing.value();
    // Two wiggles while the waves pulse three times, both dying out with the ring.
    const double angle = 14 * r * std::sin((1 - r) * 2 * 2 * std::numbers::pi);
    // The opacity runs between 0.1 and 1. Three whole periods begin and end at 1, so there is no
    // jump into the resting state.
    const double waves = 0.55 + 0.45 * std::cos((1 - r) * 3 * 2 * std::numbers::pi);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.rotate(angle);
    p.translate(-c);
    p.setOpacity(r > 0 ? waves : 1.0);
    Symbols::paint(p, QStringLiteral("bell.and.waves.left.and.right.fill"), QRectF(2, 2, 12, 12), Qt::white, Symbols::Weight::semibold);
}

} // namespace vesk
