#include "vesk/system/views/SymbolButton.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk {

SymbolButton::SymbolButton(AnimationEngine* engine, QWidget* parent) : QAbstractButton(parent), m_press(engine)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    m_press.onChange = [this] { update(); };
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
}

void SymbolButton::setLook(const Look& look)
{
    if (look == m_look)
        return;
    m_look = look;
    setText(look.title);
    update();
}

void SymbolButton::setPresence(double presence)
{
    presence = std::clamp(presence, 0.0, 1.0);
    if (presence == m_presence)
        return;
    m_presence = presence;
    update();
}

QPainterPath SymbolButton::shape() const
{
    QPainterPath path;
    const QRectF r(rect());
    if (m_look.cornerRadius)
        path.addRoundedRect(r, *m_look.cornerRadius, *m_look.cornerRadius);
    else
        path.addEllipse(r);
    return path;
}

bool SymbolButton::hitButton(const QPoint& pos) const { return shape().contains(QPointF(pos) + QPointF(0.5, 0.5)); }

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setOpacity(m_presence);
    const double s = m_press.scale() * (0.9 + 0.1 * m_presence);
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());

    p.setPen(Qt::NoPen);
    p.setBrush(m_look.fill);
    p.drawPath(shape());
    if (m_look.borderWidth > 0 && m_look.border.alpha() > 0) {
        const double inset = m_look.borderWidth / 2;
        p.setPen(QPen(m_look.border, m_look.borderWidth));
        p.setBrush(Qt::NoBrush);
        const QRectF in = r.adjusted(inset, inset, -inset, -inset);
        if (m_look.cornerRadius)
            p.drawRoundedRect(in, std::max(0.0, *m_look.cornerRadius - inset), std::max(0.0, *m_look.cornerRadius - inset));
        else
            p.drawEllipse(in);
    }

    // Symbol and title side by side (6 apart), centred together.
    const bool hasSymbol = !m_look.symbol.isEmpty() && Symbols::has(m_look.symbol);
    const QSizeF symbolSize = hasSymbol ? Symbols::sizeForPointSize(m_look.symbol, m_look.symbolSize) : QSizeF();
    const QFontMetricsF metrics(m_look.titleFont);
    const double titleWidth = m_look.title.isEmpty() ? 0 : metrics.horizontalAdvance(m_look.title);
    const double gap = hasSymbol && titleWidth > 0 ? 6 : 0;
    const double total = symbolSize.width() + gap + titleWidth;
    double x = r.center().x() - total / 2;
    if (hasSymbol) {
        Symbols::paint(p, m_look.symbol, QRectF(QPointF(x, r.center().y() - symbolSize.height() / 2), symbolSize),
                       m_look.foreground, m_look.weight);
        x += symbolSize.width() + gap;
    }
    if (titleWidth > 0) {
        p.setPen(m_look.foreground);
        p.setFont(m_look.titleFont);
        p.drawText(QRectF(x, r.top(), std::min(titleWidth, r.right() - x) + 1, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, m_look.title);
    }
}

} // namespace vesk
