/*
 * Turns what a subclass's find() returns into an image ready to draw. Full-colour icons pass
 * through unchanged, while symbolic ones are used as a mask and painted in one colour, bare or on
 * a tile. A failed lookup becomes a null QImage.
 */
#include "vesk/platform/IconTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vesk {

QImage IconTheme::icon(const QString& name, int pixelSize, const QColor& color) const
{
    const auto found = find(name, pixelSize);
    if (!found)
        return {};
    return found->symbolic ? recoloured(found->image, color) : found->image;
}

QImage IconTheme::applicationIcon(const QString& name, int pixelSize) const
{
    const auto found = find(name, pixelSize);
    if (!found)
        return {};
    return found->symbolic ? onTile(found->image, pixelSize) : found->image;
}

QImage IconTheme::recoloured(const QImage& glyph, const QColor& color)
{
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceIn multiplies the fill by the alpha already in `out`, so soft edges stay soft and a
    // translucent `color` thins the glyph further.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

QImage IconTheme::onTile(const QImage& glyph, int pixelSize)
{
    // Zero or negative sizes become 1, since QPainter cannot paint on a null image.
    const int side = std::max(1, pixelSize);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, side, side), side * 0.225, side * 0.225);
    painter.fillPath(tile, QColor(72, 72, 78));
    const double inner = side * 0.6;
    // For side 100, a 40x20 glyph scales to 60x30 and lands at (20, 35).
    const QSizeF fitted = QSizeF(glyph.size()).scaled(inner, inner, Qt::KeepAspectRatio);
    const QRectF box((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted.width(), fitted.height());
    painter.drawImage(box, recoloured(glyph, Qt::white));
    return out;
}

bool IconTheme::isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,127}$"));
    // The pattern admits single dots, so "a..b" gets through it and is rejected here.
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

} // namespace vesk
