#pragma once

#include "vesk/platform/PanelWindow.h"

#include <memory>

namespace vesk {

class FileEvents;
class FileOpener;
class FileReveal;
class OutputAudio;
class Pasteboard;
class PowerSources;
class ScreenCapture;
class Screens;
class SessionEvents;
class Sharing;
class SystemInfo;
class SystemLog;
class Sounds;
class VolumeKeys;

// Every platform service the application runs on, chosen in one place and built once, right after
// the application object exists; whoever needs one is handed it. Members left empty (tests) are
// services the caller does without.
struct PlatformBackends {
    PlatformBackends();
    PlatformBackends(PlatformBackends&&) noexcept;
    PlatformBackends& operator=(PlatformBackends&&) noexcept;
    ~PlatformBackends();

    std::shared_ptr<SystemLog> systemLog;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<SessionEvents> session;
    PanelWindowFactory makePanel; // one island panel per call
    // The problem report's.
    std::shared_ptr<SystemInfo> systemInfo;
    std::shared_ptr<Sharing> sharing;
    std::shared_ptr<FileReveal> reveal;
    // The system activities'.
    std::unique_ptr<OutputAudio> outputAudio;
    std::unique_ptr<VolumeKeys> volumeKeys;
    std::unique_ptr<PowerSources> powerSources;
    std::unique_ptr<FileEvents> fileEvents;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<FileOpener> fileOpener;
    std::unique_ptr<Sounds> sounds;
    std::unique_ptr<ScreenCapture> screenCapture;

    // The Linux/X11 backends.
    static PlatformBackends forThisSystem();
};

} // namespace vesk
