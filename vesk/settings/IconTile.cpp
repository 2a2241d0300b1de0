/*
 * Draws the rounded, tinted tile with its white glyph, and changes the saturation of finished
 * images. The widget's paintEvent goes through the static paint, so tiles drawn by other rows come
 * out the same. Sizes follow the width: a 40 pixel tile gets a corner radius of 10.4 and a glyph
 * box of 18.4.
 */
#include "vesk/settings/IconTile.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/settings/SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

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

QImage IconTile::saturated(const QImage& image, double saturation)
{
    // The pixels written below belong to `out` alone: scanLine detaches it, so the caller's image
    // stays unchanged even when the format already matched.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto mix = [saturation](int c, double grey) {
        return std::clamp(int(std::lround(grey + (c - grey) * saturation)), 0, 255);
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // Premultiplied components stay within alpha: the grey and each mix are convex blends.
            const double grey = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
            line[x] = qRgba(mix(qRed(p), grey), mix(qGreen(p), grey), mix(qBlue(p), grey), qAlpha(p));
        }
    }
    return out;
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_symbol, m_tint);
}

} // namespace vesk
