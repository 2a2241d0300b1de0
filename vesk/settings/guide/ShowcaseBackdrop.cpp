/*
 * Paints a card's background in layers, each blended over the one before: dark fill, tinted glow,
 * rings, then specks. Geometry is computed apart from painting and depends only on the arguments,
 * so the same size gives the same picture.
 */
#include "vesk/settings/guide/ShowcaseBackdrop.h"

#include <QPainter>
#include <QRadialGradient>

namespace vesk {

namespace {

QColor faded(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

std::array<Rings::Circle, 3> Rings::circles(double width)
{
    const QPointF centre(width / 2, 4);
    // Radii scale with the width and opacity falls outward: a width of 440 gives 70.4, 123.2 and
    // 184.8.
    return {{{centre, 0.16 * width, 0.22}, {centre, 0.28 * width, 0.17}, {centre, 0.42 * width, 0.12}}};
}

void Rings::paint(QPainter& painter, double width) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const auto& c : circles(width)) {
        painter.setPen(QPen(faded(tint, c.opacity), 0.8));
        painter.drawEllipse(c.centre, c.radius, c.radius);
    }
    painter.restore();
}

Specks::Dot Specks::dot(int i, double width, double height)
{
    // 73 and 41 share no factor with 100, so no two of the dots share an x or a y. Dot 1 sits at
    // 90% of the width and 48% of the height.
    const double x = ((17 + 73 * i) % 100) / 100.0 * width;
    const double y = ((7 + 41 * i) % 100) / 100.0 * height;
    const double d = ((i % 3) + 1) * 0.55;
    return {QRectF(x, y, d, d), 0.18 + 0.08 * (i % 4)};
}

void Specks::paint(QPainter& painter, double width, double height)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const Dot d = dot(i, width, height);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, float(d.whiteOpacity)));
        painter.drawEllipse(d.rect);
    }
    painter.restore();
}

void paintShowcaseBackdrop(QPainter& painter, const QSizeF& size, const QColor& tint)
{
    const double w = size.width();
    painter.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgbF(0.07f, 0.07f, 0.08f));
    const QPointF top(w / 2, 0);
    // The first stop lies on a circle of radius 6, not at a point, and the glow fades out at 0.8
    // of the width.
    QRadialGradient glow(top, 0.8 * w, top, 6);
    glow.setColorAt(0, faded(tint, 0.42));
    glow.setColorAt(0.5, faded(tint, 0.08));
    glow.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(QPointF(0, 0), size), glow);
    Rings{tint}.paint(painter, w);
    painter.save();
    // Multiplied, so an opacity already set by the caller still counts.
    painter.setOpacity(painter.opacity() * 0.7);
    Specks::paint(painter, w, 0.66 * w);
    painter.restore();
}

} // namespace vesk
