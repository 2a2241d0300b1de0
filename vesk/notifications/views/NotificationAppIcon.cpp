/*
 * Keeps an icon key and a lookup function, and resolves the one through the other each time it
 * paints, so an image that becomes available later shows at the next repaint.
 */
#include "vesk/notifications/views/NotificationAppIcon.h"

#include "vesk/island/drawing/AppIconTile.h"

#include <QPainter>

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
    // An unchanged key causes no repaint.
    if (iconKey == m_key)
        return;
    m_key = std::move(iconKey);
    update();
}

void NotificationAppIcon::paintIcon(QPainter& painter, const QRectF& square, const std::optional<QImage>& icon)
{
    AppIconTile::paint(painter, square, icon);
}

void NotificationAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A missing key or an empty lookup function both lead to painting without an icon.
    const std::optional<QImage> icon = m_key && m_lookup ? m_lookup(*m_key) : std::nullopt;
    // The largest square that fits, set at the top left.
    const double edge = std::min(width(), height());
    paintIcon(painter, QRectF(0, 0, edge, edge), icon);
}

} // namespace vesk
