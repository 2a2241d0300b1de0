#pragma once

#include "vesk/platform/WindowCapture.h"

namespace vesk {

class FreedesktopNotificationServer;

// Pictures of vesk's own banner window. Nothing draws that window on screen, so its picture is
// composed from the notifications themselves, at the frames the accessibility tree reports: the
// banner's material, the application icon on the left (on a tile of its own, so the icon cut from
// the picture is found whatever its shape and colours: a light bulb, a tall logo), the texts, the
// attached picture on the right. Main thread (it reads the server's state).
class ComposedBannerCapture final : public WindowCapture {
public:
    explicit ComposedBannerCapture(const FreedesktopNotificationServer& server, double scale = 1.0);

    std::variant<std::vector<CapturableWindow>, int> shareableWindows() const override;
    std::variant<WindowPicture, int> capture(const CapturableWindow& window) const override;
    std::variant<WindowPicture, int> captureRegion(const CapturableWindow& window, const QRectF& region) const override;

    static constexpr quint64 windowID = 1;
    // The banners' material, opaque.
    static inline const QColor material{236, 236, 238};
    // The tile an application icon stands on.
    static inline const QColor iconTile{58, 58, 62};

private:
    // The part `area` of the window (frame coordinates, within the frame), painted from the banners
    // that overlap it.
    std::variant<WindowPicture, int> compose(const QRectF& frame, const QRectF& area) const;

    const FreedesktopNotificationServer& m_server;
    double m_scale;
};

} // namespace vesk
