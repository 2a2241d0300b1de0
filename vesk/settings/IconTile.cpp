#include "vesk/settings/IconTile.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/settings/SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

IconTile::IconTile(QString symbol, QColor tint, double size, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_tint(std::move(tint))
{
    setFixedSize(qRound(size), qRound(size));
}

void IconTile::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& tint,
                     double saturation)
{
    const double size = rect.width();
    QColor fill = tint;
    if (saturation < 1.0) {
        const QColor hsv = tint.toHsv();
        fill = QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF() * saturation, hsv.valueF(), hsv.alphaF());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 0.26 * size, 0.26 * size);
    painter.fillPath(shape, SettingsStyle::standardGradient(fill, rect));
    const double glyph = 0.46 * size;
    const QRectF box(rect.center().x() - glyph / 2, rect.center().y() - glyph / 2, glyph, glyph);
    Symbols::paint(painter, symbol, box, Qt::white, Symbols::Weight::semibold);
    painter.restore();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_symbol, m_tint);
}

} // namespace vesk
