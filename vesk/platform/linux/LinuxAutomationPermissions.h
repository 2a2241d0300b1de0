#pragma once

#include "vesk/platform/AutomationPermissions.h"

namespace vesk {

// Linux has no Apple-event automation: no application here accepts Apple events and there is no
// system script runner, so every target reads as not running and the capability is unavailable.
class LinuxAutomationPermissions final : public AutomationPermissions {
public:
    AutomationStatus determine(const QString& bundleID, bool ask) override;
    QString unavailableReason() const override;
};

} // namespace vesk
