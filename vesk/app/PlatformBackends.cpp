#include "vesk/app/PlatformBackends.h"

#include "vesk/platform/linux/FileManagerReveal.h"
#include "vesk/platform/linux/JournalSystemLog.h"
#include "vesk/platform/linux/LinuxSystemInfo.h"
#include "vesk/platform/linux/LogindSessionEvents.h"
#include "vesk/platform/linux/QtScreens.h"
#include "vesk/platform/linux/X11DragSensing.h"
#include "vesk/platform/linux/X11GlobalHotKey.h"
#include "vesk/platform/linux/X11GlobalInput.h"
#include "vesk/platform/linux/X11PanelWindow.h"
#include "vesk/platform/linux/X11WindowList.h"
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
    b.input = std::make_unique<X11GlobalInput>();
    b.windows = std::make_unique<X11WindowList>();
    b.hotKey = std::make_unique<X11GlobalHotKey>();
    b.drag = std::make_unique<X11DragSensing>();
    b.systemInfo = std::make_shared<LinuxSystemInfo>();
    b.sharing = std::make_shared<XdgEmailSharing>();
    b.reveal = std::make_shared<FileManagerReveal>();
    return b;
}

} // namespace vesk
