#include "vesk/platform/linux/ComposedBannerCapture.h"

#include "vesk/platform/linux/FreedesktopNotificationServer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {
constexpr int kComposedNoWindow = -3811; // the window is not there (any more)
}

ComposedBannerCapture::ComposedBannerCapture(const FreedesktopNotificationServer& server, double scale)
    : m_server(server)
    , m_scale(scale > 0 ? scale : 1.0)
{
}

std::variant<std::vector<CapturableWindow>, int> ComposedBannerCapture::shareableWindows() const
{
    const QRectF frame = m_server.windowFrame();
    if (frame.isEmpty())
        return std::vector<CapturableWindow>{};
    return std::vector<CapturableWindow>{{windowID, QStringLiteral("com.apple.notificationcenterui"), frame}};
}

std::variant<WindowPicture, int> ComposedBannerCapture::capture(const CapturableWindow& window) const
{
    const QRectF frame = m_server.windowFrame();
    if (window.id != windowID || frame.isEmpty())
        return kComposedNoWindow;
    return compose(frame, frame);
}

std::variant<WindowPicture, int> ComposedBannerCapture::captureRegion(const CapturableWindow& window, const QRectF& region) const
{
    const QRectF frame = m_server.windowFrame();
    if (window.id != windowID || frame.isEmpty())
        return kComposedNoWindow;
    // Whole pixels around the region, so the caller's crop lands on the same pixels as in a
    // picture of the whole window.
    const QRectF wanted = region.intersected(frame);
    if (wanted.isEmpty())
        return compose(frame, frame);
    const double left = std::floor((wanted.left() - frame.left()) * m_scale) / m_scale;
    const double top = std::floor((wanted.top() - frame.top()) * m_scale) / m_scale;
    const double right = std::ceil((wanted.right() - frame.left()) * m_scale) / m_scale;
    const double bottom = std::ceil((wanted.bottom() - frame.top()) * m_scale) / m_scale;
    return compose(frame, QRectF(frame.left() + left, frame.top() + top, right - left, bottom - top));
}

std::variant<WindowPicture, int> ComposedBannerCapture::compose(const QRectF& frame, const QRectF& area) const
{
    const QSize pixels(int(std::lround(area.width() * m_scale)), int(std::lround(area.height() * m_scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return kComposedNoWindow;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(m_scale, m_scale);
    painter.translate(-area.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const FreedesktopNotificationServer::BannerPicture& banner : m_server.bannerPictures(area)) {
        QPainterPath shape;
        shape.addRoundedRect(banner.frame, 14, 14);
        painter.fillPath(shape, material);
        if (!banner.icon.isNull() && !banner.iconFrame.isEmpty()) {
            QPainterPath tile;
            tile.addRoundedRect(banner.iconFrame, banner.iconFrame.width() * 0.225, banner.iconFrame.height() * 0.225);
            painter.fillPath(tile, iconTile);
            const QSizeF fitted = QSizeF(banner.icon.size()).scaled(banner.iconFrame.size() * 0.72, Qt::KeepAspectRatio);
            QRectF inner(QPointF(), fitted);
            inner.moveCenter(banner.iconFrame.center());
            painter.drawImage(inner, banner.icon);
        }
        painter.setPen(QColor(28, 28, 30));
        QFont font = painter.font();
        font.setPixelSize(14);
        font.setBold(true);
        painter.setFont(font);
        // A frame shows a line or two: of a text thousands of characters long only the beginning is
        // laid out (all of it would be, though nothing past the frame is drawn).
        constexpr qsizetype kShown = 512;
        painter.drawText(banner.titleFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, banner.title.left(kShown));
        font.setBold(false);
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(banner.bodyFrame, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, banner.body.left(kShown));
        if (!banner.picture.isNull() && !banner.pictureFrame.isEmpty()) {
            // Aspect-fill into the picture's frame, clipped to rounded corners.
            const QSizeF fitted = QSizeF(banner.picture.size()).scaled(banner.pictureFrame.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(), fitted);
            target.moveCenter(banner.pictureFrame.center());
            QPainterPath clip;
            clip.addRoundedRect(banner.pictureFrame, 6, 6);
            painter.save();
            painter.setClipPath(clip);
            painter.drawImage(target, banner.picture);
            painter.restore();
        }
        if (banner.replyFrame) {
            QPainterPath field;
            field.addRoundedRect(*banner.replyFrame, 6, 6);
            painter.fillPath(field, Qt::white);
        }
    }
    painter.end();
    WindowPicture picture{std::move(image), m_scale, std::nullopt};
    if (area != frame)
        picture.origin = area.topLeft() - frame.topLeft();
    return picture;
}

} // namespace vesk
