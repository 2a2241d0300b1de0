#include "vesk/app/PlatformBackends.h"

#include "vesk/platform/linux/DesktopEntryWorkspace.h"
#include "vesk/platform/linux/FileManagerReveal.h"
#include "vesk/platform/linux/JournalSystemLog.h"
#include "vesk/platform/linux/LinuxSystemInfo.h"
#include "vesk/platform/linux/LogindSessionEvents.h"
#include "vesk/platform/linux/ProcProcessTable.h"
#include "vesk/platform/linux/QtScreens.h"
#include "vesk/platform/linux/X11PanelWindow.h"
#include "vesk/platform/linux/XdgEmailSharing.h"

namespace vesk {

PlatformBackends::PlatformBackends() = default;
PlatformBackends::PlatformBackends(PlatformBackends&&) noexcept = default;
PlatformBackends& PlatformBackends::operator=(PlatformBackends&&) noexcept = default;
PlatformBackends::~PlatformBackends() = default;

PlatformBackends PlatformBackends::forThisSystem()
{
    PlatformBackends b;
    b.systemLog = std::make_shared<JournalSystemLog>();
    b.screens = std::make_unique<QtScreens>();
    b.session = std::make_unique<LogindSessionEvents>();
    b.makePanel = [] { return std::make_unique<X11PanelWindow>(); };
    b.systemInfo = std::make_shared<LinuxSystemInfo>();
    b.sharing = std::make_shared<XdgEmailSharing>();
    b.reveal = std::make_shared<FileManagerReveal>();
    b.workspace = std::make_shared<DesktopEntryWorkspace>();
    b.processes = std::make_shared<ProcProcessTable>();
    return b;
}

} // namespace vesk
