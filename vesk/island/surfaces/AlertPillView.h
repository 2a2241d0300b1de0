#pragma once

#include "vesk/core/IslandPill.h"
#include "vesk/island/layout/SurfaceSizing.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

// The alert pill: on the floating island an activity's pill or an engine pill is not detached below
// the island; the island takes the pill's shape and shows the pill inside it, bare (the island's
// own surface is its background). Also the pill actions the detached pill shares.
namespace vesk {

class PillView;
struct PillServices;

namespace PillActions {

// A tap on an activity's pill opens it only when the pill carries a file to drag; every other
// click on a pill is the window controller's.
void pillTapped(const PillContent& content, const QString& activityID, const IslandActions& actions);
// The alert pill's trailing button: `perform` with its action on the presenter's current activity
// pill; nothing for an engine pill or no pill.
void alertTrailingTapped(const PillContent& content, const std::optional<IslandPill>& currentPill,
                         const IslandActions& actions);

} // namespace PillActions

// Builds and updates the bare pill view the island shows for an alert pill.
class AlertPillView final {
public:
    // `currentPill` answers the presenter's pill at the moment the trailing button is pressed.
    static PillView* make(const AlertPill& pill, AnimationEngine* engine, const PillServices* services,
                          std::function<std::optional<IslandPill>()> currentPill, const IslandActions& actions);
    static void update(PillView* view, const AlertPill& pill, std::function<std::optional<IslandPill>()> currentPill,
                       const IslandActions& actions);
    // The capsule's size for `pill`, with or without its attached picture.
    static QSizeF capsuleSize(const AlertPill& pill, bool hasAttachment);
};

} // namespace vesk
