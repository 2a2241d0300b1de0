#pragma once

#include "vesk/core/IslandSurface.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/model/IslandModel.h"

#include <QPointF>

namespace vesk {

// What the island's drag does, kept apart from the item so it can be driven without a view.
class SurfaceGestures final {
public:
    SurfaceGestures(IslandModel& model, IslandActions actions) : m_model(model), m_actions(std::move(actions)) {}

    static constexpr double pluckStart = 64;   // a pull past this many points plucks the music out
    static constexpr double stretchStart = 6;  // pulls up to this leave the stretch as it was
    static constexpr double clickTravel = 12;  // a release this far below the press is no click
    static constexpr double clickOutset = 4;   // a release this far outside the surface still clicks

    // A compact music activity that plays on (state active), or wings holding music.
    static bool canPluck(const IslandSurface& surface);
    // Whether a release at `location` (in the surface's own rectangle 0, 0, width, height) after
    // moving by `translation` is a click.
    static bool isClick(QPointF translation, QPointF location, double width, double height);
    // Whether a click on `surface` activates the notch.
    static bool clickActivates(const IslandSurface& surface);

    bool plucking() const { return m_plucking; }

    // A change of the drag: `screenPoint` is the pointer in screen coordinates (y up).
    void dragChanged(QPointF translation, QPointF screenPoint, const IslandSurface& surface);
    // The end of the drag; `alertPill` tells whether the island shows the floating alert pill.
    void dragEnded(QPointF translation, QPointF location, double width, double height,
                   const IslandSurface& surface, bool alertPill, bool reduced);

private:
    IslandModel& m_model;
    IslandActions m_actions;
    bool m_plucking = false;
};

} // namespace vesk
