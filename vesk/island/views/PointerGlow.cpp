/*
 * Paints a radial highlight at an animated position, with its strength animated separately. The
 * owner's calls set the targets of three animated values, each of which requests a repaint when it
 * changes, and paintEvent() reads their current values. m_hasPointer tells the first move after an
 * absence from the ones that follow it.
 */
#include "vesk/island/views/PointerGlow.h"

#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/motion/VeskMotion.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace vesk {

PointerGlow::PointerGlow(const QColor& color, Shape shape, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent), m_color(color), m_shape(std::move(shape)), m_x(engine, 0), m_y(engine, 0), m_opacity(engine, 0)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    auto changed = [this](double) { update(); };
    m_x.onChange = changed;
    m_y.onChange = changed;
    m_opacity.onChange = changed;
}

// Grows with the width until the cap takes over: 300 gives 84, while 500 gives 110 and not 140. A
// negative width counts as 0, for which paintEvent() draws nothing.
double PointerGlow::radius(double width) { return std::min(0.28 * std::max(0.0, finiteOrZero(width)), 110.0); }

bool PointerGlow::draws() const { return m_hasPointer && !VeskMotion::display().reduceTransparency(); }

std::optional<QPointF> PointerGlow::pointer() const
{
    if (!m_hasPointer)
        return std::nullopt;
    return QPointF(m_x.value(), m_y.value());
}

void PointerGlow::pointerMoved(const QPointF& local)
{
    if (!m_hasPointer) {
        m_hasPointer = true;
        // Jumps straight to the pointer; animating here would make the glow slide in from where it
        // last stood, or from (0, 0) the first time.
        m_x.setImmediately(local.x());
        m_y.setImmediately(local.y());
        m_opacity.animateTo(1, Animation::easeOut(0.25));
    } else {
        const Animation follow = Animation::springWith(SpringParameters::response(0.3, 0.9));
        m_x.animateTo(local.x(), follow);
        m_y.animateTo(local.y(), follow);
    }
    update();
}

void PointerGlow::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PointerGlow::pointerLeft()
{
    if (m_hasPointer)
        m_opacity.animateTo(0, Animation::easeOut(0.35));
    m_hasPointer = false;
}

void PointerGlow::paintEvent(QPaintEvent*)
{
    if (!draws())
        return;
    const double opacity = std::clamp(m_opacity.value(), 0.0, 1.0);
    const QRectF bounds(rect());
    const double r = radius(bounds.width());
    if (opacity <= 0 || r <= 0)
        return;
    // The colour lifted a quarter of the way to white.
    const QColor c = QColor::fromRgbF(m_color.redF() * 0.75f + 0.25f, m_color.greenF() * 0.75f + 0.25f,
                                      m_color.blueF() * 0.75f + 0.25f);
    QRadialGradient g(QPointF(m_x.value(), m_y.value()), r);
    g.setColorAt(0, GlassDrawing::withAlpha(c, 0.14));
    g.setColorAt(0.35, GlassDrawing::withAlpha(c, 0.07));
    g.setColorAt(0.7, GlassDrawing::withAlpha(c, 0.02));
    // The gradient extends its last colour beyond the radius, so ending at alpha 0 keeps the rest
    // of the filled rectangle unchanged.
    g.setColorAt(1, GlassDrawing::withAlpha(c, 0));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    // The shape is optional; without one the glow may reach the whole rectangle.
    if (m_shape)
        p.setClipPath(m_shape(bounds));
    p.setCompositionMode(QPainter::CompositionMode_Plus); // adds light to what lies below
    p.fillRect(bounds, g);
}

} // namespace vesk
