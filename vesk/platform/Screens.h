#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// One attached screen as the island's geometry sees it. Every rectangle is in global screen
// coordinates in points with the origin at the bottom-left corner of the primary screen and y
// growing upwards; the top of a screen is the maxY of its frame.
struct ScreenInfo {
    quint32 displayID = 0; // stable identifier of the display; 0 when it has none
    bool isBuiltIn = false; // the laptop's own panel
    QRectF frame;
    QRectF visibleFrame; // without the desktop's top bar and docks
    // The areas left and right of a camera housing, as the screen reports them (relative to the
    // screen or already global); none on a screen without a notch.
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;
    double safeAreaTopInset = 0; // > 0 only on a screen with a camera housing
    QString name; // the output's name, for traces ("eDP-1")

    bool operator==(const ScreenInfo&) const = default;
};

// The attached screens. Backends convert their own coordinates to the bottom-left space once,
// here, so logic can use the numbers as written.
class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Screens() override = default;

    // In the system's order: the primary screen (the one with the top bar) first.
    virtual std::vector<ScreenInfo> screens() const = 0;
    // The screen the user is working on (the one holding the focused window), or none.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;
    // The pointer's current position, bottom-left coordinates.
    virtual QPointF pointerLocation() const = 0;

signals:
    // A screen was attached, removed or rearranged, or its frame or visible frame changed.
    void screensChanged();
};

} // namespace vesk
