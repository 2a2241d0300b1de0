#pragma once

#include "vesk/core/Scheduler.h"

#include <QObject>

#include <functional>
#include <memory>

namespace vesk {

class Accessibility;
class ActivityManager;
class ArchiveSaver;
class IslandVisibility;
class NotificationActivityController;
class NotificationsCapability;
class Screens;
class Sounds;
class Workspace;

// Notification capture as the application runs it: the notification server (following
// "notifications.enabled"), the capability that says whether banners can be read, the controller
// that turns banners into activities, the day's archive across a restart, and the banner window put
// back at the end. The launch calls each part at its own step. Main thread only.
class NotificationCapture final {
public:
    // What capture runs on; everything outlives this object. Without `accessibility` no banners are
    // read (the archive is still kept).
    struct Platform {
        Accessibility* accessibility = nullptr;
        const Screens* screens = nullptr;
        IslandVisibility* visibility = nullptr;
        const Workspace* workspace = nullptr;
        Sounds* sounds = nullptr;
        // Starts serving the desktop's notifications into `accessibility` until the answer is
        // destroyed, calling back when banners become readable or not; none where nothing needs
        // starting.
        std::function<std::unique_ptr<QObject>(std::function<void()> availabilityChanged)> makeServer;
    };

    NotificationCapture(ActivityManager& manager, Platform platform, std::shared_ptr<Scheduler> scheduler);
    ~NotificationCapture();
    NotificationCapture(const NotificationCapture&) = delete;
    NotificationCapture& operator=(const NotificationCapture&) = delete;

    // Starts the server and answers the capability to register; null without accessibility.
    std::shared_ptr<NotificationsCapability> capability();
    // Creates the controller (it starts reading when notifications are enabled).
    void createController();
    // Hands today's archived notifications to the manager and traces how many came back.
    void restoreArchive();
    // From now on the archive follows the manager's live list and history, one second behind.
    void saveArchiveOnChanges();
    // Puts a banner window moved out of sight back, and saves an archive change still waiting.
    void applicationWillTerminate();

    NotificationActivityController* controller() const { return m_controller.get(); }
    QObject* server() const { return m_server.get(); }

private:
    ActivityManager& m_manager;
    Platform m_platform;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<QObject> m_server;
    std::shared_ptr<NotificationsCapability> m_capability;
    std::unique_ptr<NotificationActivityController> m_controller;
    std::unique_ptr<ArchiveSaver> m_archiveSaver;
};

} // namespace vesk
