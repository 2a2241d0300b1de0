#pragma once

#include "vesk/platform/Accessibility.h"

#include <optional>

namespace vesk {

// State that several steps of notification capture share on the main thread.
struct NotificationCenterFlags {
    // vesk itself drives Notification Center's list; looks, scan handling and the window guard
    // hold still meanwhile.
    bool notificationCenterInUse = false;
    // A capture holds the banner window at the screen's edge.
    bool pictureCaptureInProgress = false;
    // The call alert of the latest handled scan.
    std::optional<AXElement> callAlertElement;
};

} // namespace vesk
