#pragma once

#include "vesk/app/NotificationCapture.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/CapabilityRegistry.h"
#include "vesk/core/DropModel.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/home/HomeActions.h"
#include "vesk/settings/SettingsPane.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace vesk {

class Calls;
class Clipboard;
class Downloads;
class HangWatchdog;
class IslandServices;
class MusicSources;
class NotchWindowController;
class Onboarding;
struct PlatformBackends;
class Screens;
class SessionEvents;
class SettingsWindow;
class SingleInstance;
class SystemActivities;
class VeskIslandView;
struct MenuBarPanelModel;

// The composition root: creates every long-lived model, provider and controller, wires them in a
// fixed order when the application has finished launching, and owns them for the whole run. Only
// subsystems that exist on this platform are created; each one joins the sequence at its place.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QStringList arguments;                // the command line (for the relaunch's wait for the lock)
        bool startHangWatchdog = true;        // off in tests that drive the launch in-process
        PlatformBackends* platform = nullptr; // what the island runs on (none: no island); outlives the delegate
        // Whether the user asked to quit (a SIGTERM): the launch then stops at its next step.
        std::function<bool()> quitRequested;
    };

    // The island's window and view, made at the end of the launch; null before.
    NotchWindowController* notch() const { return m_notch.get(); }
    VeskIslandView* islandView() const { return m_islandView.get(); }
    // What the whole island shares; the subsystems register their views with it. Null before.
    IslandServices* island() const { return m_island.get(); }
    // Notification capture; null before the launch.
    NotificationCapture* notifications() const { return m_notifications.get(); }
    // Volume, battery, timers, screenshots and recordings; null on a platform without their ports.
    SystemActivities* system() const { return m_system.get(); }
    // The download-folder watcher and the download batch; null on a platform without their ports.
    Downloads* downloads() const { return m_downloads.get(); }
    // The clipboard history; null on a platform without a clipboard.
    Clipboard* clipboard() const { return m_clipboard.get(); }

    enum class LaunchOutcome {
        running,
        stoppedUnderTests, // the test-runner switch stops the launch after its first steps
        anotherInstance,   // another copy runs; this one must quit
        quitRequested,     // asked to quit during the launch, which stopped part-way; terminate now
    };

    explicit AppDelegate(QObject* parent = nullptr);
    AppDelegate(std::shared_ptr<Scheduler> scheduler, Clock clock, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch's first steps, as soon as the application object exists and before the rest of
    // the platform is built: one copy per session (a relaunched copy waits for the old one's lock),
    // what a killed copy left half-written removed, then the desktop's notification server (from
    // `options.platform`, when it has one), so an application's first notification is answered at
    // once and waits in the server's intake while the rest starts. applicationDidFinishLaunching
    // runs them itself when they have not run.
    LaunchOutcome beginLaunching(const Options& options);
    LaunchOutcome applicationDidFinishLaunching(const Options& options);
    void applicationWillTerminate();

    CapabilityRegistry& registry() { return m_registry; }
    EventEngine& engine() { return m_engine; }
    ActivityManager& activities() { return m_activities; }
    HomeModel& home() { return m_home; }
    DropModel& drop() { return m_drop; }
    // Made on first use.
    ActivityPresenter& presenter();
    // Calls; null before the launch and on a platform without their ports.
    Calls* calls() const { return m_calls.get(); }
    // The settings window and the permission center, made at the end of the launch; null before.
    SettingsWindow* settings() const { return m_settings.get(); }
    // Shows the settings window on `pane` (the menu-bar panel, the island and the home panel).
    void openSettings(SettingsPane pane);
    // The first-run tour, made at its launch step; null before.
    Onboarding* onboarding() const { return m_onboarding.get(); }
    // Begins the tour at its first step (the menu-bar panel's and the guide pane's "Take the Tour").
    // Holds the delegate weakly.
    std::function<void()> startTour();
    // The music sources, made at their launch step; null before.
    MusicSources* music() const { return m_music.get(); }

    // The sink of every system event the registry emits: traced, then fed to the event engine.
    void handle(const SystemEvent& event);
    // The command path handed to producers of commands. It holds the delegate weakly and answers
    // unsupported("app shutting down") once the delegate is gone.
    std::function<void(const SystemCommand&, CommandCompletion)> commandPath();
    HomeActions makeHomeActions();
    // The menu panel's timer presets; the answer is ignored and nothing is closed.
    void startTimer(int minutes);
    // The clipboard's copied confirmation, gated by "pills.copied".
    void copiedFeedback();
    // The home model's scrub tick: "Tink" at a quarter of full loudness, at most one per 45 ms.
    void scrubTick();
    static constexpr qint64 scrubTickSpacingMs = 45;
    // Whether a scrub tick at `now` sounds: the first one, or more than 45 ms after the last.
    static bool scrubTickDue(const QDateTime& last, const QDateTime& now);
    // Pauses the music source that plays now, if any (a finished timer asks for it).
    void pauseMedia();
    // The pill that reports whether files went out by AirDrop.
    void airDropResult(bool sent);
    bool musicExpanded() const;
    // What the menu-bar panel shows and does; controls of subsystems that don't exist stay disabled.
    MenuBarPanelModel makeMenuBarPanelModel();

signals:
    // The problem report dialog should open.
    void reportProblemRequested();

private:
    void traceCapabilities();
    // Why no screen recording can start on this desktop; none where one can.
    std::optional<QString> recordingUnavailable() const;
    // The desktop's reduce-motion and high-contrast switches, followed for the whole run.
    void followDisplayOptions();
    void startMusicSources(PlatformBackends* platform);
    void subscribePresenterTraces();
    void createNotchWindow();
    void createSettingsWindow();
    NotificationCapture::Platform notificationPlatform();

    std::shared_ptr<Scheduler> m_scheduler;
    ScheduledWork m_viewsWarmUp;
    CapabilityRegistry m_registry;
    EventEngine m_engine;
    ActivityManager m_activities;
    HomeModel m_home;
    DropModel m_drop;
    std::unique_ptr<ActivityPresenter> m_presenter;
    std::vector<Subscription> m_presenterTrace;
    std::unique_ptr<SingleInstance> m_instanceLock;
    std::optional<LaunchOutcome> m_begun;
    // The notification server started by beginLaunching, until notification capture takes it; its
    // availability changes reach capture through the slot.
    std::unique_ptr<NotificationCapture::Server> m_earlyServer;
    std::shared_ptr<std::function<void()>> m_earlyAvailability;
    std::unique_ptr<HangWatchdog> m_watchdog;
    PlatformBackends* m_platform = nullptr;
    QStringList m_launchArguments; // as main() saw them, for a relaunch
    std::unique_ptr<SystemActivities> m_system;
    std::unique_ptr<Downloads> m_downloads;
    std::unique_ptr<IslandServices> m_island;
    std::unique_ptr<NotificationCapture> m_notifications; // reads the island's visibility
    std::unique_ptr<Calls> m_calls;                       // linked to notification capture
    std::unique_ptr<Clipboard> m_clipboard;               // reads the island's visibility
    std::unique_ptr<NotchWindowController> m_notch;
    std::unique_ptr<VeskIslandView> m_islandView;
    std::unique_ptr<MusicSources> m_music;
    QDateTime m_lastScrubTick; // invalid: never
    std::unique_ptr<SettingsWindow> m_settings;
    std::unique_ptr<Onboarding> m_onboarding;
};

} // namespace vesk
