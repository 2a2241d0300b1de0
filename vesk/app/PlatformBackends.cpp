#include "vesk/app/PlatformBackends.h"

#include "vesk/platform/linux/CanberraSounds.h"
#include "vesk/platform/linux/DesktopFileOpener.h"
#include "vesk/platform/linux/FfmpegScreenCapture.h"
#include "vesk/platform/linux/FileManagerReveal.h"
#include "vesk/platform/linux/InotifyFileEvents.h"
#include "vesk/platform/linux/JournalSystemLog.h"
#include "vesk/platform/linux/LinuxSystemInfo.h"
#include "vesk/platform/linux/LogindSessionEvents.h"
#include "vesk/platform/linux/PulseOutputAudio.h"
#include "vesk/platform/linux/QtPasteboard.h"
#include "vesk/platform/linux/QtScreens.h"
#include "vesk/platform/linux/SysfsPowerSources.h"
#include "vesk/platform/linux/UPowerPowerSources.h"
#include "vesk/platform/linux/X11PanelWindow.h"
#include "vesk/platform/linux/X11VolumeKeys.h"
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
    b.outputAudio = std::make_unique<PulseOutputAudio>();
    b.volumeKeys = std::make_unique<X11VolumeKeys>();
    // UPower where its daemon answers, else the kernel's power-supply folder.
    if (auto upower = std::make_unique<UPowerPowerSources>(); upower->isAvailable())
        b.powerSources = std::move(upower);
    else
        b.powerSources = std::make_unique<SysfsPowerSources>();
    b.fileEvents = std::make_unique<InotifyFileEvents>();
    b.pasteboard = std::make_unique<QtPasteboard>();
    b.fileOpener = std::make_unique<DesktopFileOpener>();
    b.sounds = std::make_unique<CanberraSounds>();
    b.screenCapture = std::make_unique<FfmpegScreenCapture>();
    return b;
}

} // namespace vesk
