#include "vesk/app/MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vesk {

QImage paintMenuBarIcon(int size, const QColor& fill, const QColor& outline, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A pill twice as wide as it is tall, centred, like the island resting at the screen's top.
    const QRectF pill(s * 0.08, s * 0.30, s * 0.84, s * 0.40);
    const qreal radius = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    // The camera dot near the right end, cut out so the bar shows through.
    const qreal dot = pill.height() * 0.38;
    QPainterPath hole;
    hole.addEllipse(QPointF(pill.right() - radius, pill.center().y()), dot / 2, dot / 2);
    const QPainterPath glyph = shape.subtracted(hole);

    if (outline.alpha() > 0) {
        p.setPen(QPen(outline, qMax(1.0, s / 16.0)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(glyph);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(glyph);
    return image;
}

QIcon menuBarIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(paintMenuBarIcon(size, QColor(242, 242, 242), QColor(0, 0, 0, 150))));
    return icon;
}

} // namespace vesk
