#pragma once

#include "vesk/platform/Accessibility.h"

#include <optional>

namespace vesk {

// State that several steps of notification capture share on the main thread.
struct NotificationCenterFlags {
    // Runs of vesk's own that drive Notification Center's list; while any holds it (> 0), looks,
    // scan handling and the window guard hold still. A count, so one of two overlapping runs
    // finishing does not release the other's hold.
    int notificationCenterInUse = 0;
    // Captures that hold the banner window at the screen's edge (> 0: the guard leaves it there).
    int pictureCaptureInProgress = 0;
    // The call alert of the latest handled scan.
    std::optional<AXElement> callAlertElement;
};

} // namespace vesk
