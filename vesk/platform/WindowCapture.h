#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace vesk {

// A window that can be captured. The frame is in accessibility coordinates (points, origin at the
// top left of the main screen, y down).
struct CapturableWindow {
    quint64 id = 0;
    QString bundleID; // of the owning application; empty when it has none
    QRectF frame;

    bool operator==(const CapturableWindow&) const = default;
};

// One still picture of a window at its own size: `scale` pixels per point.
struct WindowPicture {
    QImage image;
    double scale = 1;
    // The point of the window (in its frame's coordinates) that the image's top-left pixel shows;
    // none when the picture is the whole window.
    std::optional<QPointF> origin;
};

// Pictures of single windows, whether on screen or not. Failures answer the platform's numeric
// error code. Safe to call from any thread.
class WindowCapture {
public:
    virtual ~WindowCapture() = default;
    // The windows that can be captured, in the system's order (desktop windows left out).
    virtual std::variant<std::vector<CapturableWindow>, int> shareableWindows() const = 0;
    virtual std::variant<WindowPicture, int> capture(const CapturableWindow& window) const = 0;
    // A picture of at least the part `region` (frame coordinates) of the window. A backend that
    // composes its pictures paints only that part, so its cost does not grow with the window.
    virtual std::variant<WindowPicture, int> captureRegion(const CapturableWindow& window, const QRectF& region) const
    {
        (void)region;
        return capture(window);
    }
};

} // namespace vesk
