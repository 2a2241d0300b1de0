/*
 * Paints a picture that lives in a shared store. The setters record values and call update(), and
 * paintEvent() asks shownImage() for the best image at that moment, so the view keeps no copy that
 * could go stale. A store publication leads to the same repaint, which is how a finished load
 * replaces the gradient without another setter call.
 */
#include "vesk/music/ArtworkView.h"

#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/core/Published.h"
#include "vesk/music/ArtworkStore.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk {

ArtworkView::ArtworkView(ArtworkStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_images = std::make_unique<Subscription>(
        m_store.images().subscribe([this](const QHash<ArtworkStore::Key, QImage>&) { update(); }));
}

// Defined here because the header only forward-declares Subscription, and unique_ptr needs the
// complete type to delete it.
ArtworkView::~ArtworkView() = default;

void ArtworkView::setArtwork(const QUrl& url, const QSizeF& pointSize)
{
    if (url == m_url && pointSize == m_pointSize)
        return;
    m_url = url;
    m_pointSize = pointSize;
    // An invalid URL or empty size starts no load, but the repaint below still happens, so
    // clearing the URL brings back the gradient.
    if (m_url.isValid() && !m_pointSize.isEmpty())
        m_store.load(m_url, m_pointSize);
    update();
}

void ArtworkView::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void ArtworkView::setBorder(const QColor& color, double width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

void ArtworkView::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

std::optional<QImage> ArtworkView::shownImage() const
{
    if (!m_url.isValid())
        return std::nullopt;
    if (auto image = m_store.cachedImage(m_url, m_pointSize))
        return image;
    return m_store.bestImage(m_url);
}

void ArtworkView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(m_opacity);
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, m_radius, m_radius);
    p.setClipPath(shape);
    if (const auto image = shownImage(); image && !image->isNull())
        p.drawImage(r, *image);
    else
        p.fillRect(r, VeskStyle::accentGradient(r));
    p.setClipping(false);
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // Inside the outline, as a stroke of the inset shape.
        const double inset = m_borderWidth / 2;
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so a width of 4 moves the shape in by 2 and a corner
        // radius of 10 becomes 8. A border thicker than twice the radius would make it negative,
        // hence the floor of 0.
        const double radius = std::max(0.0, m_radius - inset);
        p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
    }
}

} // namespace vesk
