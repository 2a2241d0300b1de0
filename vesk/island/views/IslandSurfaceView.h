#pragma once

#include "vesk/core/IslandSurface.h"
#include "vesk/island/model/IslandActions.h"

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>

namespace vesk {

// What a surface view (one that shows no single activity) is given.
struct SurfaceViewInput {
    IslandSurface surface;
    QSizeF notch; // the notch rectangle's own size
};

// A view of a surface that is not one activity's: the volume and copied head-up displays, the home
// panel, the drop approach and the drop zones. Drawn on a transparent background.
class IslandSurfaceView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void update(const SurfaceViewInput& input) = 0;
    using QWidget::update;
};

using SurfaceViewFactory = std::function<std::unique_ptr<IslandSurfaceView>(const SurfaceViewInput&)>;

// The areas that own these views merge them into the island's views at launch; unset members keep
// the island's plain placeholder (the surface's symbol in its wings).
struct SurfaceViews {
    SurfaceViewFactory volumeHUD;    // volume or brightness in the wings
    SurfaceViewFactory copiedHUD;    // the "Copied" confirmation in the wings
    SurfaceViewFactory home;         // the home panel
    SurfaceViewFactory dropApproach; // the wings while a file drag approaches
    std::function<std::unique_ptr<IslandSurfaceView>(const SurfaceViewInput&, const DropActions&)> dropZones;
};
class IslandViews;
std::unique_ptr<IslandSurfaceView> makeSurfaceView(const IslandViews& views, const SurfaceViewInput& input,
                                                   const DropActions& drop);

} // namespace vesk
