#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/SystemEvent.h"
#include "vesk/system/downloads/DownloadList.h"
#include "vesk/system/filetray/AirDropSender.h"

#include <memory>

namespace vesk {

class ActivityManager;
class AnimationEngine;
class ArtworkStore;
class CapabilityRegistry;
class DownloadActivityController;
class FileTray;
class BackgroundReads;
class FileTrayController;
class IslandServices;
class Scheduler;
struct PlatformBackends;

// Downloads and the file tray as the application runs them: the download-folder provider and the
// batch controller over the one list of the current batch, the tray (restored when this is made)
// and its controller with the AirDrop sender. The composition root calls each step at its place in
// the launch; everything made here lives for the whole run.
class Downloads final {
public:
    // The platform (which outlives this) has to bring every port listed by `canRunOn`.
    Downloads(PlatformBackends& platform, ActivityManager& manager, std::shared_ptr<Scheduler> scheduler, Clock now);
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    static bool canRunOn(const PlatformBackends& platform);

    // The download-folder provider.
    void registerProvider(CapabilityRegistry& registry);
    // The batch controller, which registers itself for download activities.
    void createController();
    // After every other consumer of system events.
    void handle(const SystemEvent& event);
    // The tray's controller; `onAirDrop` hears whether files went out by AirDrop.
    void createTrayController(AirDropSender::Result onAirDrop);

    // The download, tray and drop views join the island's views.
    void registerViews(IslandServices& island, AnimationEngine* engine);

    // Files dropped on the island: kept in the tray, or sent by AirDrop (nothing before the
    // tray's controller exists).
    void hold(const QList<QUrl>& files);
    void airDrop(const QList<QUrl>& files);
    // Whether this system's sharing service can send files on to nearby devices: where it cannot,
    // nothing offers sending (no drop zone, no shelf button).
    bool sendsFiles() const;

    DownloadList& list() { return m_list; }
    DownloadActivityController* controller() const { return m_controller.get(); }
    FileTray& tray() { return *m_tray; }
    FileTrayController* trayController() const { return m_trayController.get(); }

private:
    PlatformBackends& m_platform;
    ActivityManager& m_manager;
    std::shared_ptr<Scheduler> m_scheduler;
    Clock m_now;
    DownloadList m_list;
    std::unique_ptr<DownloadActivityController> m_controller;
    std::unique_ptr<BackgroundReads> m_trayChecks; // looks at the held files: their existence at launch, what they are
    std::unique_ptr<FileTray> m_tray;
    std::unique_ptr<FileTrayController> m_trayController;
    std::unique_ptr<ArtworkStore> m_artwork; // the tray tiles' thumbnails
};

} // namespace vesk
