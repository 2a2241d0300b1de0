#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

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
};

// Pictures of single windows, whether on screen or not. Failures answer the platform's numeric
// error code. Safe to call from any thread.
class WindowCapture {
public:
    virtual ~WindowCapture() = default;
    // The windows that can be captured, in the system's order (desktop windows left out).
    virtual std::variant<std::vector<CapturableWindow>, int> shareableWindows() const = 0;
    virtual std::variant<WindowPicture, int> capture(const CapturableWindow& window) const = 0;
};

} // namespace vesk
