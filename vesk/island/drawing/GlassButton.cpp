/*
 * Paints a push button by hand: a rounded plate, then an optional symbol and the text, centred
 * together as one group. The setters store part of the look and request a repaint; those that
 * affect the measured size also notify the layout. The size hint and the paint handler measure
 * symbol, gap and text in the same way, so a change to one has to be made in the other.
 */
#include "vesk/island/drawing/GlassButton.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {
constexpr double kSymbolGap = 5;
}

GlassButton::GlassButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFlat(true);
    setFont(VeskStyle::pillTitleFont());
}

void GlassButton::setTint(std::optional<QColor> tint)
{
    // The tint has no part in the size hint, so a change needs a repaint but no new layout.
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void GlassButton::setControlSize(ControlSize size)
{
    m_size = size;
    updateGeometry();
    update();
}

void GlassButton::setSymbol(const QString& name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

double GlassButton::plateHeight(ControlSize size)
{
    return size == ControlSize::large ? 30 : 24;
}

double GlassButton::sidePadding(ControlSize size)
{
    return size == ControlSize::large ? 14 : 10;
}

void GlassButton::paintPlate(QPainter& painter, const QRectF& rect, const std::optional<QColor>& tint, bool pressed,
                             bool hovered)
{
    using GlassDrawing::withAlpha;
    // The radius is half the height, capped at 8. A 24-point plate thus gets 8, whose continuous
    // corner would reach 12.2 along a side with only 12 available, so it falls back to circular
    // corners; a 30-point plate has 15 and keeps the continuous ones.
    const QPainterPath plate = RoundedRectShape{std::min(rect.height() / 2, 8.0)}.path(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (tint) {
        QColor fill = *tint;
        // Pressed is tested before hovered because the pointer is normally over the button during
        // a press, and the press has to win.
        if (pressed)
            fill = fill.darker(118);
        else if (hovered)
            fill = fill.lighter(108);
        painter.fillPath(plate, fill);
    } else {
        painter.fillPath(plate, withAlpha(Qt::white, pressed ? 0.24 : hovered ? 0.17 : 0.12));
        painter.setPen(QPen(withAlpha(Qt::white, 0.16), 0.6));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 0.6 pen width, so the outer edge of the stroke falls on the
        // plate's edge instead of beyond it.
        painter.drawPath(RoundedRectShape{std::min(rect.height() / 2, 8.0)}.insetPath(rect, 0.3));
    }
    painter.restore();
}

QSize GlassButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    double w = fm.horizontalAdvance(text());
    // The gap counts only between a symbol and a text; a button with a symbol alone stays
    // narrower.
    if (!m_symbol.isEmpty())
        w += Symbols::sizeForPointSize(m_symbol, font().pointSizeF()).width() + (text().isEmpty() ? 0 : kSymbolGap);
    w += 2 * sidePadding(m_size);
    return {int(std::ceil(w)), int(std::ceil(plateHeight(m_size)))};
}

void GlassButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF r(rect());
    paintPlate(p, r, m_tint, isDown(), underMouse());
    const QFontMetricsF fm(font());
    const QSizeF symbol = m_symbol.isEmpty() ? QSizeF() : Symbols::sizeForPointSize(m_symbol, font().pointSizeF());
    const double textWidth = fm.horizontalAdvance(text());
    const double gap = (!m_symbol.isEmpty() && !text().isEmpty()) ? kSymbolGap : 0;
    // Left edge of the centred group: with a 12-point symbol, the gap of 5 and a text of 40, it
    // lies 28.5 left of the centre.
    double x = r.center().x() - (symbol.width() + gap + textWidth) / 2;
    const QColor ink = isEnabled() ? QColor(Qt::white) : GlassDrawing::withAlpha(Qt::white, 0.4);
    if (!m_symbol.isEmpty()) {
        Symbols::paint(p, m_symbol, QRectF(x, r.center().y() - symbol.height() / 2, symbol.width(), symbol.height()), ink,
                       Symbols::Weight::semibold);
        x += symbol.width() + gap;
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(ink);
        // The spare point of width leaves room for rounding at the last glyph; left alignment
        // keeps it from shifting the text.
        p.drawText(QRectF(x, r.top(), textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }
}

} // namespace vesk
