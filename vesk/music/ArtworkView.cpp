#include "vesk/music/ArtworkView.h"

#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/music/ArtworkStore.h"

#include <QPainter>

namespace vesk {

ArtworkView::ArtworkView(ArtworkStore& store, QUrl url, QSizeF pointSize, QWidget* parent)
    : QWidget(parent), m_store(store), m_url(std::move(url)), m_pointSize(pointSize)
{
    resize(pointSize.toSize());
    m_watch = m_store.images().subscribe([this](const auto&) { update(); });
    m_store.load(m_url, m_pointSize);
}

QString ArtworkView::identity() const
{
    return m_url.path() + QLatin1Char('|') + QString::number(qint64(m_pointSize.width())) + QLatin1Char('x')
           + QString::number(qint64(m_pointSize.height()));
}

void ArtworkView::setPicture(const QUrl& url, const QSizeF& pointSize)
{
    const QString before = identity();
    m_url = url;
    m_pointSize = pointSize;
    if (identity() != before)
        m_store.load(m_url, m_pointSize);
    update();
}

void ArtworkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    std::optional<QImage> image = m_store.cachedImage(m_url, m_pointSize);
    if (!image)
        image = m_store.bestImage(m_url);
    if (image && !image->isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, *image);
        return;
    }
    painter.fillRect(area, VeskStyle::accentGradient(area));
}

} // namespace vesk
