/*
 * Paints an application's icon into a square, or draws a tile with a bell when the icon is absent
 * or null; the painter's state is saved and restored around both.
 */
#include "vesk/island/drawing/AppIconTile.h"

#include "vesk/island/drawing/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk::AppIconTile {

void paint(QPainter& painter, const QRectF& square, const std::optional<QImage>& icon)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (icon && !icon->isNull()) {
        painter.drawImage(square, *icon);
    } else {
        // The width alone sets the proportions: 40 gives a corner radius of 10 and a glyph of 20,
        // centred.
        const double size = square.width();
        QPainterPath tile;
        tile.addRoundedRect(square, size * 0.25, size * 0.25);
        painter.fillPath(tile, QColor(143, 180, 255));
        const double glyph = size * 0.5;
        Symbols::paint(painter, QStringLiteral("bell.fill"),
                       QRectF(square.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), Qt::white,
                       Symbols::Weight::semibold);
    }
    painter.restore();
}

} // namespace vesk::AppIconTile
