#include "vesk/notifications/NotificationPictures.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/NotificationTrace.h"
#include "vesk/platform/SystemInfo.h"
#include "vesk/platform/WindowCapture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk::NotificationPictures {

QList<QRectF> collectImageFrames(const Accessibility& ax, const AXElement& element)
{
    QList<QRectF> frames;
    axVisit(ax, element, 9, [&](const AXElement& e) {
        if (axText(ax, e, QStringLiteral("AXRole")) == QLatin1String("AXImage"))
            if (const auto frame = axFrame(ax, e))
                frames << *frame;
    });
    return frames;
}

std::optional<QRectF> bannerPictureRect(const Accessibility& ax, const AXElement& banner)
{
    const auto frame = axFrame(ax, banner);
    if (!frame)
        return std::nullopt;
    const QList<QRectF> images = collectImageFrames(ax, banner);
    Trace::bannerImages(images, *frame);
    std::optional<QRectF> best;
    for (const QRectF& image : images) {
        if (image.center().x() <= frame->center().x() || image.width() < 20 || image.height() < 20)
            continue;
        if (!best || image.width() * image.height() > best->width() * best->height())
            best = image;
    }
    return best;
}

QRect cropRect(const QRectF& rect, const QRectF& window, double scale)
{
    const double left = (rect.left() - window.left()) * scale;
    const double top = (rect.top() - window.top()) * scale;
    const double right = left + rect.width() * scale;
    const double bottom = top + rect.height() * scale;
    const int x0 = int(std::floor(left));
    const int y0 = int(std::floor(top));
    return QRect(x0, y0, int(std::ceil(right)) - x0, int(std::ceil(bottom)) - y0);
}

bool isBlankImage(const QImage& image)
{
    if (image.isNull())
        return false;
    QImage small(8, 8, QImage::Format_RGBA8888_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 8, 8), image);
    }
    int lowest = 4 * 255 + 1;
    int highest = -1;
    for (int y = 0; y < 8; ++y) {
        const uchar* row = small.constScanLine(y);
        for (int x = 0; x < 8; ++x) {
            const int sum = row[4 * x] + row[4 * x + 1] + row[4 * x + 2] + row[4 * x + 3];
            lowest = std::min(lowest, sum);
            highest = std::max(highest, sum);
        }
    }
    return highest - lowest < 12;
}

std::optional<QImage> captureNotificationCenterRect(const SystemInfo& system, const WindowCapture& capture, const QRectF& rect)
{
    if (!system.screenCaptureAllowed()) {
        Trace::attachmentNoPermission();
        return std::nullopt;
    }
    const auto listing = capture.shareableWindows();
    if (const int* error = std::get_if<int>(&listing)) {
        Trace::attachmentCaptureFailed(*error);
        return std::nullopt;
    }
    std::vector<CapturableWindow> kept;
    for (const CapturableWindow& w : std::get<std::vector<CapturableWindow>>(listing))
        if (w.bundleID == QLatin1String(NotificationCenter::bundleID))
            kept.push_back(w);
    std::optional<CapturableWindow> chosen;
    for (const CapturableWindow& w : kept)
        if (w.frame.contains(rect.center())) {
            chosen = w;
            break;
        }
    if (!chosen) {
        double bestArea = 0;
        for (const CapturableWindow& w : kept) {
            const QRectF overlap = w.frame.intersected(rect);
            const double area = overlap.width() * overlap.height();
            if (area > bestArea) {
                bestArea = area;
                chosen = w;
            }
        }
    }
    if (!chosen) {
        Trace::attachmentWindowNotFound();
        return std::nullopt;
    }
    const auto shot = capture.captureRegion(*chosen, rect);
    if (const int* error = std::get_if<int>(&shot)) {
        Trace::attachmentCaptureFailed(*error);
        return std::nullopt;
    }
    const WindowPicture& picture = std::get<WindowPicture>(shot);
    const QRectF shown = picture.origin ? chosen->frame.translated(*picture.origin) : chosen->frame;
    const QRect pixels = cropRect(rect, shown, picture.scale).intersected(picture.image.rect());
    if (pixels.isEmpty())
        return std::nullopt;
    QImage crop = picture.image.copy(pixels);
    if (crop.isNull())
        return std::nullopt;
    const bool blank = isBlankImage(crop);
    Trace::attachmentCaptured(crop, blank);
    if (blank)
        return std::nullopt;
    crop.setDevicePixelRatio(picture.scale);
    return crop;
}

} // namespace vesk::NotificationPictures
