#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Scheduler.h"
#include "vesk/notifications/Banner.h"
#include "vesk/notifications/NotificationArchive.h"
#include "vesk/platform/WindowCapture.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

namespace vesk {

class Accessibility;
class ReadGate;
class ActivityManager;
class AnimationEngine;
class AppIconCache;
class AppleEvents;
class AverageColor;
class ArchiveSaver;
class AttachmentStore;
class AutomationPermissions;
class BannerExtrasCapture;
class BannerIcons;
class IslandServices;
class IslandVisibility;
class LanguageModel;
class NotificationActions;
class NotificationActivityController;
class NotificationsCapability;
class NotificationUI;
class ReplyStatus;
class ReplySuggestions;
class Screens;
class WebMessengerReply;
struct IslandNeighbours;
class Sounds;
class SystemInfo;
class WindowList;
class Workspace;
struct PillServices;

// Notification capture as the application runs it: the notification server (following
// "notifications.enabled"), the capability that says whether banners can be read, the controller
// that turns banners into activities, the day's archive across a restart, and the banner window put
// back at the end; then what the user does with a notification (open, link, its actions, replies),
// and the pictures and icons taken from banners, shown by the island's pills. The launch calls each
// part at its own step. Main thread only.
class NotificationCapture final {
public:
    // A notification the server answered that no reader has taken yet.
    struct Unread {
        QUuid key; // the same while it waits
        Banner banner;
        QDateTime answeredAt;
    };
    // Those waiting at one moment, taken at no cost however many wait: the applications they name
    // (each once), and the list itself (oldest first), made on any thread.
    struct Waiting {
        QStringList apps;
        std::function<QList<Unread>()> list;
    };
    // A started notification server and the pictures of its banner window (none where banners are
    // drawn by someone else); the capture goes first. A server that answers for notifications
    // before they are read tells which wait, calls back on this thread when that may have changed,
    // and stops answering when asked; the archive keeps what waits.
    struct Server {
        std::unique_ptr<QObject> server;
        std::unique_ptr<WindowCapture> bannerCapture;
        std::function<Waiting()> unread;
        std::function<void(std::function<void()> changed)> watchUnread;
        std::function<void()> stopAnswering;
    };

    // What capture runs on; everything outlives this object. Without `accessibility` no banners are
    // read (the archive is still kept). Notification actions need `windows`; pictures and icons
    // taken from banners need `systemInfo` and the server's banner capture.
    struct Platform {
        Accessibility* accessibility = nullptr;
        const Screens* screens = nullptr;
        IslandVisibility* visibility = nullptr;
        Workspace* workspace = nullptr;
        Sounds* sounds = nullptr;
        // Starts serving the desktop's notifications into `accessibility` until the answer is
        // destroyed, calling back when banners become readable or not; none where nothing needs
        // starting.
        std::function<Server(std::function<void()> availabilityChanged)> makeServer;
        const WindowList* windows = nullptr;
        const SystemInfo* systemInfo = nullptr;
        // Replies to Messages run scripts through it; without it they fail.
        std::shared_ptr<AutomationPermissions> automation;
        // The island's pills, shown the captured pictures and icons.
        PillServices* pills = nullptr;
        // Generates suggested replies; none: quick replies only.
        std::shared_ptr<LanguageModel> languageModel;
        // Whether a banner scan may run at once on the main thread; unset: always on its queue.
        std::function<bool()> bannerScanHere;
        // Reads the archive off the main thread; unset: NotificationArchive::load. (Tests hold it.)
        std::function<ArchivedActivities(const QDateTime& now, ReadGate* gate)> loadArchive;
    };

    NotificationCapture(ActivityManager& manager, Platform platform, std::shared_ptr<Scheduler> scheduler);
    ~NotificationCapture();
    NotificationCapture(const NotificationCapture&) = delete;
    NotificationCapture& operator=(const NotificationCapture&) = delete;

    // Starts the server and answers the capability to register; null without accessibility.
    std::shared_ptr<NotificationsCapability> capability();
    // Creates the controller (it starts reading when notifications are enabled) and what acts on
    // its notifications and takes their pictures and icons.
    void createController();
    // The notification kind's views (pill, card, unread view and badge) and the pills' celebration,
    // merged into the island's; the island's view goes before this object.
    void registerViews(IslandServices& island, AnimationEngine* engine);
    // The island's glass takes a notification's occasion or icon colour.
    void fillIslandNeighbours(IslandNeighbours& neighbours);
    // Reads today's archived notifications off the main thread (the archive grows with every
    // notification), hands them to the manager once read and traces how many came back.
    void restoreArchive();
    // From now on the archive follows the manager's live list and history (and what the server
    // answered meanwhile), one second behind (two at most); while the archive is still being read,
    // each save writes this run's records before the file's own, as the file was, so no save drops
    // what it holds; once it is taken in, its records are the manager's and saved as such.
    void saveArchiveOnChanges();
    // Stops the server answering, puts a banner window moved out of sight back, and saves an archive
    // change still waiting. An archive read still under way is given up, never waited for: the save
    // then writes this run's records before the file's own.
    void applicationWillTerminate();

    NotificationActivityController* controller() const { return m_controller.get(); }
    QObject* server() const { return m_server.get(); }
    // Pictures of the server's banner window; none without a server.
    const WindowCapture* bannerCapture() const { return m_bannerCapture.get(); }
    NotificationActions* actions() const { return m_actions.get(); }
    AttachmentStore& attachments() { return *m_attachments; }
    ReplyStatus& replyStatus() { return *m_replyStatus; }
    ReplySuggestions& replySuggestions() { return *m_suggestions; }
    // The pointer is over a card's suggested replies (the island then leaves sideways scrolls alone).
    bool replyChipsHovered() const { return m_replyChipsHovered; }
    NotificationUI& ui() { return *m_ui; }
    // The shared icon cache: banner icons, site icons and application icons.
    AppIconCache& appIcons() { return *m_appIcons; }

private:
    struct ArchiveRead;
    void takeInArchive();
    void abandonArchiveRead();
    void startArchiveSaver();
    // What the server answered and no reader took, as the archive saves it.
    std::function<QList<NotificationArchive::Unread>()> takeUnread() const;

    ActivityManager& m_manager;
    Platform m_platform;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ReplyStatus> m_replyStatus;
    std::unique_ptr<AttachmentStore> m_attachments;
    std::unique_ptr<AppIconCache> m_appIcons;
    std::unique_ptr<ReplySuggestions> m_suggestions;
    std::unique_ptr<AverageColor> m_averageColor;
    std::unique_ptr<NotificationUI> m_ui;
    bool m_replyChipsHovered = false;
    std::unique_ptr<QObject> m_server;
    std::unique_ptr<WindowCapture> m_bannerCapture; // pictures m_server's banners
    std::function<Waiting()> m_unread;
    std::function<void(std::function<void()>)> m_watchUnread;
    std::function<void()> m_stopAnswering;
    std::shared_ptr<NotificationsCapability> m_capability;
    std::unique_ptr<NotificationActivityController> m_controller;
    // These act on the controller and go before it; a script run ends with the runner.
    std::unique_ptr<BannerIcons> m_bannerIcons;
    std::unique_ptr<BannerExtrasCapture> m_extras;
    std::unique_ptr<NotificationActions> m_actions;
    std::unique_ptr<AppleEvents> m_appleEvents;
    std::unique_ptr<WebMessengerReply> m_webMessenger; // runs through m_appleEvents
    std::unique_ptr<ArchiveSaver> m_archiveSaver;
    bool m_archiveSaverWanted = false;
    std::unique_ptr<ArchiveRead> m_archiveRead; // while it reads
    // The file's records, kept by the saves while they are not taken in (the read runs or was given up).
    std::shared_ptr<NotificationArchive::StoredRecords> m_storedRecords;
};

} // namespace vesk
