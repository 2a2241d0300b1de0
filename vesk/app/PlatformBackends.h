#pragma once

#include "vesk/platform/PanelWindow.h"

#include <memory>

namespace vesk {

class FileReveal;
class ProcessTable;
class Screens;
class SessionEvents;
class Sharing;
class SystemInfo;
class SystemLog;
class Workspace;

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
    // Installed applications and this user's processes.
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<ProcessTable> processes;

    // The Linux/X11 backends.
    static PlatformBackends forThisSystem();
};

} // namespace vesk
