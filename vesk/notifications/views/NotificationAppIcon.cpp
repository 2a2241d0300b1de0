#include "vesk/notifications/views/NotificationAppIcon.h"

#include "vesk/island/drawing/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

NotificationAppIcon::NotificationAppIcon(IconLookup lookup, std::optional<QString> iconKey, double size, QWidget* parent)
    : QWidget(parent)
    , m_lookup(std::move(lookup))
    , m_key(std::move(iconKey))
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(std::ceil(size)), int(std::ceil(size)));
}

void NotificationAppIcon::setIconKey(std::optional<QString> iconKey)
{
    if (iconKey == m_key)
        return;
    m_key = std::move(iconKey);
    update();
}

void NotificationAppIcon::paintIcon(QPainter& painter, const QRectF& square, const std::optional<QImage>& icon)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (icon && !icon->isNull()) {
        painter.drawImage(square, *icon);
        return;
    }
    const double size = square.width();
    QPainterPath tile;
    tile.addRoundedRect(square, size * 0.25, size * 0.25);
    painter.fillPath(tile, QColor(143, 180, 255));
    const double glyph = size * 0.5;
    Symbols::paint(painter, QStringLiteral("bell.fill"), QRectF(square.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                   Qt::white, Symbols::Weight::semibold);
}

void NotificationAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const std::optional<QImage> icon = m_key && m_lookup ? m_lookup(*m_key) : std::nullopt;
    const double edge = std::min(width(), height());
    paintIcon(painter, QRectF(0, 0, edge, edge), icon);
}

} // namespace vesk
