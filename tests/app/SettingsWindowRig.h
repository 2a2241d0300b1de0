#pragma once

#include "support/TestSupport.h"

#include "vesk/app/PlatformBackends.h"
#include "vesk/app/SettingsWindow.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/platform/linux/NoPrivacySettings.h"
#include "vesk/platform/linux/X11Permissions.h"
#include "vesk/platform/sim/SimLoginItem.h"

#include <memory>

namespace vesk::test {

// What the settings window is made from on this desktop (X11's permissions: nothing gated), with
// a registry and the manual scheduler; the login item is the sim's.
struct SettingsWindowRig {
    PlatformBackends platform;
    CapabilityRegistry registry;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();

    SettingsWindowRig()
    {
        platform.permissions = std::make_shared<X11Permissions>();
        platform.privacySettings = std::make_shared<NoPrivacySettings>();
        platform.loginItem = std::make_shared<SimLoginItem>();
    }
    SettingsWindow::Setup setup()
    {
        SettingsWindow::Setup s;
        s.platform = &platform;
        s.registry = &registry;
        s.scheduler = scheduler;
        return s;
    }
};

} // namespace vesk::test
