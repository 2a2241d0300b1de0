#include "vesk/music/views/SourceBadge.h"

#include <QPainter>

#include <cmath>

namespace vesk {

SourceBadge::SourceBadge(double size, IconSource icon, NameSource name, QWidget* parent)
    : QWidget(parent),
      m_size(size),
      m_icon(std::move(icon)),
      m_name(std::move(name))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = int(std::ceil(size)) + 2 * margin;
    setFixedSize(side, side);
}

void SourceBadge::setSourceID(const std::optional<QString>& sourceID)
{
    if (sourceID == m_sourceID)
        return;
    m_sourceID = sourceID;
    setAccessibleName(m_name ? m_name(sourceID) : QString());
    update();
}

void SourceBadge::placeAt(QPointF topLeft)
{
    move(int(std::lround(topLeft.x())) - margin, int(std::lround(topLeft.y())) - margin);
}

std::optional<QImage> SourceBadge::icon() const
{
    if (!m_icon || !m_sourceID)
        return std::nullopt;
    auto image = m_icon(m_sourceID);
    return image && !image->isNull() ? image : std::nullopt;
}

void SourceBadge::paintEvent(QPaintEvent*)
{
    const std::optional<QImage> image = icon();
    if (!image)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(margin, margin, m_size, m_size);
    // The shadow: the icon's own silhouette in black, spread a little and one point down.
    QImage silhouette = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter s(&silhouette);
        s.setCompositionMode(QPainter::CompositionMode_SourceIn);
        s.fillRect(silhouette.rect(), Qt::black);
    }
    const QPointF offsets[] = {{0, 1}, {-1, 1}, {1, 1}, {0, 0}, {0, 2}};
    p.setOpacity(0.35 / 2.5);
    for (const QPointF& o : offsets)
        p.drawImage(box.translated(o), silhouette);
    p.setOpacity(1);
    p.drawImage(box, *image);
}

} // namespace vesk
