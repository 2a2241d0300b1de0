/*
 * Sizes, paints and hit-tests compact row buttons. The style functions turn a press progress p,
 * from 0 to 1, into an opacity and a scale. The widget's pressed and released signals animate that
 * progress, each change asks for a repaint, and paintEvent() reads the value once for both
 * background and label. Layout and hit testing use the unscaled rectangle, so neither shifts while
 * the button shrinks.
 */
#include "vesk/island/drawing/RowButtonStyle.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {
// sizeHint() and paintEvent() must share this size, or the symbol would not fit the room kept for
// it.
constexpr double kSymbolSize = 11;
}

QSizeF RowButtonStyle::sizeFor(const QSizeF& label)
{
    // A 30 × 14 label gives 48 × 24: the padding widens it to 30 + 18, and the height is raised to
    // the minimum.
    const double w = std::max(0.0, finiteOrZero(label.width())) + 2 * horizontalPadding;
    const double h = std::max(0.0, finiteOrZero(label.height()));
    return {std::max(minimumSide, w), std::max(minimumSide, h)};
}

double RowButtonStyle::fillOpacity(double p)
{
    return 0.12 + 0.10 * finiteOrZero(p);
}

double RowButtonStyle::scale(double p)
{
    return 1.0 - 0.05 * finiteOrZero(p);
}

QTransform RowButtonStyle::transform(const QRectF& rect, double p)
{
    const double s = scale(p);
    QTransform t;
    // QTransform applies the last call to a point first: the centre moves to the origin, the scale
    // happens there, and the centre moves back.
    t.translate(rect.center().x(), rect.center().y());
    t.scale(s, s);
    t.translate(-rect.center().x(), -rect.center().y());
    return t;
}

void RowButtonStyle::paintBackground(QPainter& painter, const QRectF& rect, double p) const
{
    const QPainterPath outline = shape.path(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Combining keeps the transform the painter came with; restore() then keeps the press scale
    // from reaching the caller.
    painter.setTransform(transform(rect, p), true);
    painter.fillPath(outline, GlassDrawing::withAlpha(Qt::white, fillOpacity(p)));
    QPen hairline(GlassDrawing::withAlpha(Qt::white, 0.18), 0.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    hairline.setMiterLimit(10);
    painter.setPen(hairline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

bool RowButtonStyle::hits(const QRectF& rect, const QPointF& point) const
{
    return shape.path(rect).contains(point);
}

RowButton::RowButton(AnimationEngine* engine, QWidget* parent) : QAbstractButton(parent), m_press(engine, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(VeskStyle::pillSubtitleFont()); // callers may set their own
    m_press.onChange = [this](double) { update(); };
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.animateTo(1, Animation::easeOut(0.12)); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.animateTo(0, Animation::easeOut(0.12)); });
}

void RowButton::setShape(AnyShape shape)
{
    m_style.shape = std::move(shape);
    update();
}

void RowButton::setSymbol(const QString& name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

QSize RowButton::sizeHint() const
{
    QSizeF label;
    if (!m_symbol.isEmpty()) {
        label = Symbols::sizeForPointSize(m_symbol, kSymbolSize);
    } else {
        const QFontMetricsF fm(font());
        label = QSizeF(fm.horizontalAdvance(text()), fm.height());
    }
    const QSizeF s = RowButtonStyle::sizeFor(label);
    // Rounded up, so a fractional label size is not cut.
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void RowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF r(rect());
    const double progress = m_press.value();
    m_style.paintBackground(p, r, progress);
    // paintBackground() has restored the painter, so the label needs the press scale set here; it
    // is not applied twice.
    p.setTransform(RowButtonStyle::transform(r, progress), true);
    if (!m_symbol.isEmpty()) {
        const QSizeF s = Symbols::sizeForPointSize(m_symbol, kSymbolSize);
        Symbols::paint(p, m_symbol, QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                       Qt::white, Symbols::Weight::semibold);
    } else {
        p.setFont(font());
        p.setPen(Qt::white);
        p.drawText(r.adjusted(RowButtonStyle::horizontalPadding, 0, -RowButtonStyle::horizontalPadding, 0),
                   Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

bool RowButton::hitButton(const QPoint& pos) const
{
    return m_style.hits(QRectF(rect()), QPointF(pos));
}

} // namespace vesk
