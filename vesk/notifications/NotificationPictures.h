#pragma once

#include "vesk/platform/Accessibility.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <optional>

namespace vesk {

class SystemInfo;
class WindowCapture;

// Pictures from Notification Center's windows: where a banner's attached picture sits, and a
// capture of any rectangle of a Notification Center window, cropped and checked for blankness.
namespace NotificationPictures {

// The frames of the "AXImage" elements at depth 0 to 9 below and including `element`, pre-order.
QList<QRectF> collectImageFrames(const Accessibility& ax, const AXElement& element);
// The banner's picture: the largest image right of the banner's centre, at least 20 × 20 points
// (the first of equal areas). Traces what it found.
std::optional<QRectF> bannerPictureRect(const Accessibility& ax, const AXElement& banner);
// The pixels of `rect` within a window picture: the scaled rectangle widened to whole pixels.
QRect cropRect(const QRectF& rect, const QRectF& window, double scale);
// Practically one flat colour (judged on an 8 × 8 reduction).
bool isBlankImage(const QImage& image);
// A picture of the rectangle, taken from the Notification Center window that holds it; nothing
// without permission, without such a window, on failure or when blank (each traced).
std::optional<QImage> captureNotificationCenterRect(const SystemInfo& system, const WindowCapture& capture, const QRectF& rect);

} // namespace NotificationPictures

} // namespace vesk
