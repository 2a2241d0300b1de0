#include "vesk/app/AppDelegate.h"

#include "vesk/app/Application.h"
#include "vesk/app/AppTrace.h"
#include "vesk/app/BannerWatchdogMode.h"
#include "vesk/app/Clipboard.h"
#include "vesk/app/Downloads.h"
#include "vesk/app/HangWatchdog.h"
#include "vesk/app/MenuBarPanel.h"
#include "vesk/app/Calls.h"
#include "vesk/app/MusicSources.h"
#include "vesk/music/LastPlayedResume.h"
#include "vesk/app/NotificationCapture.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/app/SettingsWindow.h"
#include "vesk/app/SingleInstance.h"
#include "vesk/app/SystemActivities.h"
#include "vesk/core/DiagnosticsLog.h"
#include "vesk/core/HistoryFolder.h"
#include "vesk/core/KnownLimitationsProvider.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Preferences.h"
#include "vesk/music/views/QueuePanel.h"
#include "vesk/core/AppIconCache.h"
#include "vesk/onboarding/Onboarding.h"
#include "vesk/onboarding/views/WelcomeViews.h"
#include "vesk/settings/guide/GuidePane.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationsCapability.h"
#include "vesk/platform/DisplayOptions.h"
#include "vesk/platform/DisplayServer.h"
#include "vesk/platform/ScreenCapture.h"
#include "vesk/platform/Sounds.h"
#include "vesk/platform/Workspace.h"

#include "vesk/island/motion/VeskMotion.h"
#include "vesk/island/shell/NotchShortcut.h"
#include "vesk/island/shell/NotchWindowController.h"
#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/home/views/HomeViews.h"
#include "vesk/notifications/views/NotificationViews.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/system/RecordingActivityController.h"
#include "vesk/system/TimerActivityController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUuid>

namespace vesk {

AppDelegate::AppDelegate(QObject* parent) : AppDelegate(nullptr, systemClock(), parent) {}

AppDelegate::AppDelegate(std::shared_ptr<Scheduler> scheduler, Clock clock, QObject* parent)
    : QObject(parent),
      m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainQueueScheduler>()),
      m_engine(m_scheduler),
      m_activities(m_scheduler, std::move(clock))
{
}

AppDelegate::~AppDelegate()
{
    // The view reads the controller's model and the presenter; the presenter observes the rest.
    if (m_notch)
        m_notch->setContent(nullptr);
    m_islandView.reset();
    m_notch.reset();
    m_settings.reset(); // its panes use the controllers below
    m_calls.reset();
    m_music.reset(); // its views and floating player use the notifications' icon cache
    m_notifications.reset();
    m_clipboard.reset();
    m_presenterTrace.clear();
    m_presenter.reset();
    m_system.reset();
}

ActivityPresenter& AppDelegate::presenter()
{
    if (!m_presenter)
        m_presenter = std::make_unique<ActivityPresenter>(m_activities, m_engine, &m_home, &m_drop, m_scheduler);
    return *m_presenter;
}

AppDelegate::LaunchOutcome AppDelegate::beginLaunching(const Options& options)
{
    if (m_begun)
        return *m_begun;
    // Under a test runner the launch stops before anything with side effects.
    if (Trace::underTests())
        return *(m_begun = LaunchOutcome::stoppedUnderTests);

    // One copy per session. A copy relaunched by the hang watchdog waits for the old one's lock.
    auto lock = SingleInstance::acquire(SingleInstance::waitRequested(options.arguments));
    if (auto* other = std::get_if<SingleInstance::AnotherInstance>(&lock)) {
        Trace::anotherInstanceRunning({other->executablePath});
        return *(m_begun = LaunchOutcome::anotherInstance);
    }
    if (auto* held = std::get_if<std::unique_ptr<SingleInstance>>(&lock))
        m_instanceLock = std::move(*held);
    else
        Trace::write(QStringLiteral("single instance: not enforced (") + std::get<SingleInstance::Unavailable>(lock).reason
                     + QLatin1Char(')'));

    // Before any store loads or saves: what a killed copy left half-written goes.
    HistoryFolder::removeLeftoverTemporaries(m_instanceLock != nullptr);

    // The bus name before anything else is built: what is sent meanwhile is answered and waits.
    if (options.platform && options.platform->makeNotificationServer) {
        m_earlyAvailability = std::make_shared<std::function<void()>>();
        m_earlyServer = std::make_unique<NotificationCapture::Server>(
            options.platform->makeNotificationServer([slot = m_earlyAvailability] {
                if (*slot)
                    (*slot)();
            }));
    }
    return *(m_begun = LaunchOutcome::running);
}

AppDelegate::LaunchOutcome AppDelegate::applicationDidFinishLaunching(const Options& options)
{
    if (const LaunchOutcome begun = beginLaunching(options); begun != LaunchOutcome::running)
        return begun;

    // Puts hidden banners back should this process end without doing it itself.
    BannerWatchdogMode::launchForThisProcess();

    if (options.startHangWatchdog) {
        const HangWatchdog::Timing timing;
        m_watchdog = std::make_unique<HangWatchdog>(timing, HangWatchdog::applicationHooks(timing, options.arguments));
        m_watchdog->start();
    }

    Trace::launched(QString::fromLatin1(bundleIdentifier), appVersionText());
    if (options.platform && options.platform->displayServer)
        Trace::display(QGuiApplication::platformName(), options.platform->displayServer->session());

    m_platform = options.platform;
    m_launchArguments = options.arguments;
    if (m_platform)
        m_island = std::make_unique<IslandServices>(*m_scheduler, m_platform->session.get());
    followDisplayOptions();
    QPointer<AppDelegate> self(this);
    // The volume-key tap exists from here, so a tap left on starts with the launch.
    if (options.platform && SystemActivities::canRunOn(*options.platform)) {
        m_system = std::make_unique<SystemActivities>(*options.platform, m_activities, m_scheduler,
                                                      [this] { return m_activities.now(); }, commandPath());
        m_system->mediaKeys();
    }
    if (options.platform && Downloads::canRunOn(*options.platform))
        // Its folder watcher reads the clock on its own thread, up to the registry's end.
        m_downloads = std::make_unique<Downloads>(*options.platform, m_activities, m_scheduler, m_activities.clock());
    m_notifications = std::make_unique<NotificationCapture>(m_activities, notificationPlatform(), m_scheduler);
    // A quit asked for during the launch ends it at the next of these steps: under load a launch
    // can take long, and nothing of it needs finishing to quit.
    const auto quitting = [&options] { return options.quitRequested && options.quitRequested(); };

    // Capability providers, in their fixed order; each registration resolves the registry.
    if (m_system)
        m_system->registerProviders(m_registry);
    if (m_downloads)
        m_downloads->registerProvider(m_registry);
    if (auto notifications = m_notifications->capability())
        m_registry.registerProvider(notifications);
    if (quitting())
        return LaunchOutcome::quitRequested;
    KnownLimitationsProvider::Reasons limits = KnownLimitationsProvider::defaultReasons();
    if (const auto reason = recordingUnavailable())
        limits[Capability::screenRecording] = *reason;
    m_registry.registerProvider(std::make_shared<KnownLimitationsProvider>(std::move(limits)));

    if (m_system) {
        // A finished timer shakes the island (once the island exists).
        m_system->createControllers([self] {
            if (self && self->m_island)
                self->m_island->jiggle.post();
        });
        m_system->recording();
    }
    // The timer tab's scrub ticks quietly.
    m_home.onScrubTick = [self] {
        if (self)
            self->scrubTick();
    };
    // A finished timer pauses what plays.
    if (m_system && m_system->timers())
        m_system->timers()->setPauseMedia([self] {
            if (self)
                self->pauseMedia();
        });
    if (m_downloads)
        m_downloads->createController();

    // The notification controller, then the day's notifications back and kept as they change.
    m_notifications->createController();
    // The clipboard history, each recorded copy confirmed by the copied display.
    if (options.platform && Clipboard::canRunOn(*options.platform)) {
        m_clipboard = std::make_unique<Clipboard>(*options.platform, *m_scheduler, [this] { return m_activities.now(); },
                                                  m_island ? &m_island->visibility : nullptr);
        m_clipboard->start([self] {
            if (self)
                self->copiedFeedback();
        });
    }
    m_notifications->restoreArchive();
    m_notifications->saveArchiveOnChanges();
    if (quitting())
        return LaunchOutcome::quitRequested;

    // Calls: the contacts request, then the call controller linked to notification capture.
    if (options.platform && m_island && Calls::canRunOn(*options.platform)) {
        m_calls = std::make_unique<Calls>(*options.platform, m_activities, m_island->visibility, m_scheduler);
        m_calls->requestContactsLater();
        m_calls->warmUpTextRecognitionLater();
        m_calls->wire(*m_notifications);
    }

    if (m_downloads)
        m_downloads->createTrayController([self](bool sent) {
            if (self)
                self->airDropResult(sent);
        });

    if (quitting())
        return LaunchOutcome::quitRequested;
    startMusicSources(options.platform);
    // What the home panel's and a card's first paint load (faces, symbol outlines) is loaded once,
    // a second after launch, so the first opening doesn't load it within its frames.
    if (m_island)
        m_viewsWarmUp = m_scheduler->schedule(1.0, [] {
            HomeViews::warmUp();
            NotificationViews::warmUp();
        });

    // Events emitted while registering reached no one; from here on every event reaches the sink.
    m_registry.setEmit([self](const SystemEvent& event) {
        if (self)
            self->handle(event);
    });
    m_registry.resolve();
    traceCapabilities();

    if (quitting())
        return LaunchOutcome::quitRequested;
    subscribePresenterTraces();
    m_onboarding = std::make_unique<Onboarding>(m_scheduler);
    if (m_platform && !m_platform->noScreenshotPreview.isEmpty())
        m_onboarding->setNoScreenshotPreview(m_platform->noScreenshotPreview);
    if (m_platform && !m_platform->noOtherBanners.isEmpty())
        m_onboarding->setNoOtherBanners(m_platform->noOtherBanners);
    createSettingsWindow();
    if (quitting())
        return LaunchOutcome::quitRequested;
    if (m_platform)
        createNotchWindow();
    // The tour, once the island can show it.
    m_onboarding->setManager(&m_activities);
    m_onboarding->setMediaKeys(m_system ? &m_system->mediaKeys() : nullptr);
    m_onboarding->setPermissions(m_settings ? m_settings->permissionCenter() : nullptr);
    m_onboarding->scheduleAtLaunch();
    return LaunchOutcome::running;
}

void AppDelegate::followDisplayOptions()
{
    if (m_platform && m_platform->displayOptions)
        VeskMotion::display().follow(m_platform->displayOptions.get());
    // Animations read the options as they start; glass and still frames are drawn again now.
    connect(&VeskMotion::display(), &VeskMotion::AccessibilityDisplay::changed, this, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->update();
    });
}

void AppDelegate::startMusicSources(PlatformBackends* platform)
{
    MusicSources::Setup setup;
    setup.scheduler = m_scheduler.get();
    setup.clock = systemClock();
    setup.manager = &m_activities;
    setup.isExpanded = [this] { return musicExpanded(); }; // the delegate owns the sources
    if (platform) {
        setup.workspace = platform->workspace.get();
        setup.processes = platform->processes.get();
        setup.audio = platform->outputAudio.get();
        setup.windows = platform->windows.get();
        setup.mediaPlayers = platform->mediaPlayers.get();
        setup.automation = platform->automation;
        setup.loader = platform->urlLoader.get();
    }
    if (m_island)
        setup.visibility = &m_island->visibility;
    if (m_notifications) // the browsers' site icons join the shared icon cache
        setup.icons = &m_notifications->appIcons();
    m_music = std::make_unique<MusicSources>(setup, m_activities.activities());
    m_music->registerCapability(m_registry);
    m_music->start();

    // "Hide song banners" means any player: the one whose song the island shows, besides the two
    // the system knows by name.
    if (m_notifications && m_notifications->controller()) {
        QPointer<AppDelegate> self(this);
        Workspace* workspace = setup.workspace;
        m_notifications->controller()->reader().isMusicApp = [self, workspace](const std::optional<QString>& name) {
            if (BannerWords::isMusicApp(name))
                return true;
            if (!self || !self->m_music)
                return false;
            const std::optional<QString> player = self->m_music->router().sourceBundleID();
            const std::optional<QString> playerName = player && workspace ? workspace->applicationName(*player) : std::nullopt;
            return BannerWords::isPlayerApp(name, player, playerName);
        };
    }
}

void AppDelegate::createSettingsWindow()
{
    QPointer<AppDelegate> self(this);
    SettingsWindow::Setup setup;
    setup.platform = m_platform;
    setup.launchArguments = m_launchArguments;
    setup.registry = &m_registry;
    setup.scheduler = m_scheduler;
    setup.notifications = m_notifications ? m_notifications->controller() : nullptr;
    setup.mediaKeys = m_system ? &m_system->mediaKeys() : nullptr;
    setup.nowPlaying = m_music ? &m_music->systemNowPlaying() : nullptr;
    if (m_music)
        setup.videoSources = m_music->videoSources();
    setup.reportProblem = [self] {
        if (self)
            emit self->reportProblemRequested();
    };
    // The island (and its shortcut) comes after the settings; asked at each use.
    setup.shortcutRefusal = [self] {
        return self && self->m_notch && self->m_notch->shortcut() ? self->m_notch->shortcut()->refusal() : QString();
    };
    m_settings = std::make_unique<SettingsWindow>(std::move(setup));
    for (const auto& [pane, kind] : {std::pair{SettingsPane::guide, GuidePane::Kind::gestures},
                                     std::pair{SettingsPane::abilities, GuidePane::Kind::abilities}}) {
        m_settings->setPaneFactory(pane, [self, kind = kind]() -> QWidget* {
            const bool sends = self && self->m_downloads && self->m_downloads->sendsFiles();
            auto* guide = new GuidePane(kind, self ? self->startTour() : std::function<void()>(), sends);
            guide->setAppIcon([self](const QString& id) -> QImage {
                if (!self || !self->m_notifications)
                    return {};
                return self->m_notifications->appIcons().appIcon(id).value_or(QImage());
            });
            return guide;
        });
    }
}

std::function<void()> AppDelegate::startTour()
{
    QPointer<AppDelegate> self(this);
    return [self] {
        if (!self || !self->m_onboarding)
            return;
        self->m_onboarding->setManager(&self->m_activities);
        self->m_onboarding->setMediaKeys(self->m_system ? &self->m_system->mediaKeys() : nullptr);
        self->m_onboarding->begin(Onboarding::Step::hello);
    };
}

void AppDelegate::openSettings(SettingsPane pane)
{
    if (m_settings)
        m_settings->open(pane);
}

void AppDelegate::createNotchWindow()
{
    NotchWindowController::Platform platform;
    platform.screens = m_platform->screens.get();
    platform.makePanel = m_platform->makePanel;
    platform.session = m_platform->session.get();
    platform.visibility = &m_island->visibility;
    platform.input = m_platform->input.get();
    platform.windows = m_platform->windows.get();
    platform.hotKey = m_platform->hotKey.get();
    platform.drag = m_platform->drag.get();
    platform.scheduler = m_scheduler.get();

    QPointer<AppDelegate> self(this);
    NotchWindowController::Hooks hooks;
    hooks.presenter = &presenter();
    hooks.home = &m_home;
    hooks.events = &m_engine;
    hooks.views = &m_island->views;
    hooks.cardSwipe = &m_island->cardSwipe;
    hooks.openHome = [self](std::optional<HomeTab> tab) {
        if (!self)
            return;
        self->m_home.open(tab);
        // Without music sources the panel has no music tab: open on the next visible tab after it.
        if (!self->m_music && self->m_home.tab().value() == HomeTab::music) {
            const std::set<HomeTab> hidden = hiddenHomeSections();
            for (const HomeTab next : {HomeTab::timer, HomeTab::activity, HomeTab::clipboard})
                if (!hidden.count(next)) {
                    self->m_home.tab().set(next);
                    break;
                }
        }
    };
    hooks.showingEarlier = [self](HomeTab tab) { return self && self->m_home.showingEarlier().value().count(tab) > 0; };
    hooks.toggleEarlier = [self](HomeTab tab) {
        if (self)
            self->m_home.toggleEarlier(tab);
    };
    hooks.dismissEnginePill = [self] {
        if (self)
            self->m_engine.dismissPill();
    };
    hooks.holdEnginePill = [self](bool hold) {
        if (self)
            self->m_engine.holdPill(hold);
    };
    hooks.presenterEnginePillSourceKey = [self]() -> std::optional<QString> {
        if (!self || !self->m_presenter)
            return std::nullopt;
        const auto& pill = self->m_presenter->pill().value();
        if (pill && pill->legacyPill())
            return pill->legacyPill()->sourceKey;
        return std::nullopt;
    };
    hooks.presenterMusicFloating = [self] { return self && self->m_presenter && self->m_presenter->musicFloating().value(); };
    hooks.setPresenterMusicFloating = [self](bool floating) {
        if (!self)
            return;
        self->presenter().musicFloating().set(floating);
        self->presenter().recompute();
    };
    hooks.queuePanelShown = [] { return QueuePanel::isOpen(); };
    hooks.skipFeedback = [self](bool forward) {
        if (self && self->m_music)
            self->m_music->skipFeedback().fire(forward);
    };
    hooks.popOutPlayer = [self](const QPointF& at) {
        if (self && self->m_music && self->m_music->floatingPlayer())
            self->m_music->floatingPlayer()->popOut(at);
    };
    hooks.movePlayerWindow = [self](const QPointF& origin) {
        return self && self->m_music && self->m_music->floatingPlayer() && self->m_music->floatingPlayer()->moveWindow(origin);
    };
    hooks.playerReleased = [self] {
        if (self && self->m_music && self->m_music->floatingPlayer())
            self->m_music->floatingPlayer()->released();
    };
    hooks.openSettings = [self] {
        if (self)
            self->openSettings(SettingsPane::general);
    };
    hooks.quit = [] { QCoreApplication::quit(); };
    hooks.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (m_downloads && m_downloads->sendsFiles())
        hooks.airDrop = [self](const QList<QUrl>& files) {
            if (self && self->m_downloads)
                self->m_downloads->airDrop(files);
        };
    hooks.hold = [self](const QList<QUrl>& files) {
        if (self && self->m_downloads)
            self->m_downloads->hold(files);
    };
    // Opening settings joins with its subsystem.
    // Sideways scrolls over a notification card's suggested replies scroll the replies.
    hooks.suggestionsRowHovered = [self] { return self && self->m_notifications && self->m_notifications->replyChipsHovered(); };
    hooks.isWelcomeOpen = [self] { return self && self->m_onboarding && self->m_onboarding->isWelcomeOpen(); };
    hooks.welcomeTakesClose = [self] { return self && self->m_onboarding && self->m_onboarding->takesClose(); };
    hooks.didPerform = [self](const QString& name) {
        const auto gesture = Onboarding::gestureNamed(name);
        if (self && self->m_onboarding && gesture)
            self->m_onboarding->didPerform(*gesture);
    };

    m_notch = std::make_unique<NotchWindowController>(platform, &m_activities, &m_drop, hooks);
    // The areas' views join before the island draws anything.
    if (m_system)
        m_system->registerViews(*m_island, m_notch->model().animationEngine());
    if (m_calls)
        m_calls->registerViews(m_island->views, m_notch->model().animationEngine());
    if (m_clipboard)
        m_clipboard->registerViews(*m_island, m_notch->model().animationEngine());
    if (m_downloads)
        m_downloads->registerViews(*m_island, m_notch->model().animationEngine());
    {
        WelcomeUI::Motion motion;
        motion.scheduler = m_scheduler.get();
        motion.engine = m_notch->model().animationEngine();
        motion.seconds = [engine = QPointer<AnimationEngine>(motion.engine)] { return engine ? engine->now() : 0.0; };
        m_island->views.merge(WelcomeViews::viewSet(*m_onboarding, m_settings ? m_settings->permissionCenter() : nullptr,
                                                    std::move(motion)));
    }
    IslandNeighbours neighbours;
    if (m_clipboard)
        m_clipboard->fillIslandNeighbours(neighbours);
    if (m_notifications) {
        m_notifications->registerViews(*m_island, m_notch->model().animationEngine());
        m_notifications->fillIslandNeighbours(neighbours);
    }
    if (m_music) {
        m_music->fillIslandNeighbours(neighbours);
        m_music->registerViews(m_island->views, m_notch->model().animationEngine(), &m_island->visibility,
                               &m_notifications->appIcons());
        MusicSources::FloatingSetup floating;
        floating.makePanel = m_platform->makePanel;
        floating.music = &presenter().music();
        floating.perform = [self](const QString& action) {
            postToMain(self, [self, action] {
                if (self)
                    self->m_activities.perform(action, QStringLiteral("music"));
            });
        };
        floating.notchRect = [self] { return self && self->m_notch ? self->m_notch->model().geometry.value().notchRect : QRectF(); };
        floating.screens = m_platform->screens.get();
        floating.input = m_platform->input.get();
        floating.pullChanged = [self](double pull) {
            if (self && self->m_notch)
                self->m_notch->pullChanged(pull);
        };
        floating.floatingChanged = [self](bool isFloating) {
            if (self && self->m_notch)
                self->m_notch->floatingChanged(isFloating);
        };
        m_music->createFloatingPlayer(std::move(floating));
    }
    // The home panel after the music views: its music tab runs on their environment.
    if (m_clipboard) {
        std::optional<HomeUI::MusicTab::Inputs> music;
        if (m_music)
            music = HomeUI::MusicTab::Inputs{&presenter().music(), &m_music->lastPlayed(), m_music->viewEnvironment(),
                                             m_music->lastPlayedResume() ? &m_music->lastPlayedResume()->problem() : nullptr};
        std::function<std::optional<QImage>(const QString&)> appIcon;
        if (m_notifications)
            appIcon = [icons = &m_notifications->appIcons()](const QString& key) { return icons->appIcon(key); };
        m_clipboard->registerHome(*m_island, m_notch->model().animationEngine(), m_home, presenter(), makeHomeActions(),
                                  std::move(appIcon), std::move(music));
    }
    m_islandView = std::make_unique<VeskIslandView>(*m_island, m_notch->model(), PresenterSource::of(presenter()),
                                                    m_notch->islandActions(), m_notch->viewDropActions(), neighbours);
    if (m_music)
        m_music->watch(m_islandView.get());
    if (m_clipboard)
        m_clipboard->watch(m_islandView.get());
    m_notch->setContent(m_islandView.get());
    VeskIslandView* view = m_islandView.get();
    m_notch->setVisibleRegionProvider([view] { return view->visibleRegion(); });
    m_notch->reposition();
    m_notch->orderFront();
    m_notch->installMonitors();
    m_notch->installWorkspaceObservers();
}

void AppDelegate::applicationWillTerminate()
{
    // From here the app is ending: however long the last save takes, no new copy may start.
    m_watchdog.reset();
    if (m_notifications)
        m_notifications->applicationWillTerminate();
    // The now-playing adapter must not outlive the app.
    if (m_music)
        m_music->stop();
}

NotificationCapture::Platform AppDelegate::notificationPlatform()
{
    NotificationCapture::Platform p;
    if (!m_platform)
        return p;
    p.accessibility = m_platform->accessibility.get();
    p.screens = m_platform->screens.get();
    p.visibility = m_island ? &m_island->visibility : nullptr;
    p.workspace = m_platform->workspace.get();
    p.sounds = m_platform->sounds.get();
    p.makeServer = m_platform->makeNotificationServer;
    // Started at the launch's beginning: handed over once, then told of as its own.
    if (m_earlyServer)
        p.makeServer = [this](std::function<void()> availabilityChanged) {
            *m_earlyAvailability = std::move(availabilityChanged);
            NotificationCapture::Server started = std::move(*m_earlyServer);
            m_earlyServer.reset();
            return started;
        };
    p.bannerScanHere = m_platform->bannerScanHere;
    p.windows = m_platform->windows.get();
    p.systemInfo = m_platform->systemInfo.get();
    p.automation = m_platform->automation;
    p.languageModel = m_platform->languageModel;
    p.pills = m_island ? &m_island->pills : nullptr;
    return p;
}

void AppDelegate::traceCapabilities()
{
    const auto& states = m_registry.states().value();
    for (Capability capability : allCapabilities()) {
        auto it = states.find(capability);
        if (it != states.end() && it->second.status != CapabilityStatus::unavailable)
            Trace::capabilityState(capability, m_registry);
    }
    // What this session cannot do, unlike others on the same computer, is named with why.
    if (recordingUnavailable())
        Trace::capabilityUnavailable(Capability::screenRecording, m_registry);
}

std::optional<QString> AppDelegate::recordingUnavailable() const
{
    if (!m_platform || !m_platform->screenCapture)
        return std::nullopt;
    return m_platform->screenCapture->unavailable();
}

void AppDelegate::subscribePresenterTraces()
{
    auto lastSurface = std::make_shared<std::optional<QString>>();
    m_presenterTrace.push_back(presenter().surface().subscribe([lastSurface](const IslandSurface& surface) {
        const QString identity = surface.identity();
        if (*lastSurface == identity)
            return;
        *lastSurface = identity;
        Trace::log([&] { return QStringLiteral("presenter surface → ") + identity; });
    }));
    // Nothing traced yet is told apart from "none" traced last.
    auto lastPill = std::make_shared<std::optional<std::optional<QString>>>();
    m_presenterTrace.push_back(presenter().pill().subscribe([lastPill](const std::optional<IslandPill>& pill) {
        const std::optional<QString> identity = pill ? std::optional(pill->identity()) : std::nullopt;
        if (lastPill->has_value() && **lastPill == identity)
            return;
        *lastPill = identity;
        Trace::log([&] { return QStringLiteral("presenter pill → ") + identity.value_or(QStringLiteral("none")); });
    }));
    m_presenterTrace.push_back(m_activities.activities().subscribe([](const QList<Activity>& live) { Trace::activities(live); }));
    // The activity list's order, when an entry comes, goes or moves.
    auto lastListed = std::make_shared<QStringList>();
    m_presenterTrace.push_back(presenter().notifications().subscribe([lastListed](const QList<Activity>& listed) {
        QStringList ids;
        ids.reserve(listed.size());
        for (const Activity& a : listed)
            ids << a.id;
        if (ids == *lastListed)
            return;
        *lastListed = ids;
        Trace::activityList(ids);
    }));
}

void AppDelegate::handle(const SystemEvent& event)
{
    Trace::log([&] {
        const QString text = description(event);
        const qsizetype paren = text.indexOf(QLatin1Char('('));
        return QStringLiteral("event ") + (paren < 0 ? text : text.left(paren));
    });
    m_engine.handle(event);
    if (m_system)
        m_system->handle(event);
    if (m_downloads)
        m_downloads->handle(event);
}

std::function<void(const SystemCommand&, CommandCompletion)> AppDelegate::commandPath()
{
    QPointer<AppDelegate> self(this);
    return [self](const SystemCommand& command, CommandCompletion done) {
        if (!self) {
            if (done)
                done(CommandResult::unsupported(QStringLiteral("app shutting down")));
            return;
        }
        self->m_registry.perform(command, std::move(done));
    };
}

HomeActions AppDelegate::makeHomeActions()
{
    QPointer<AppDelegate> self(this);
    HomeActions actions;
    actions.music = [self](const QString& action) {
        if (!self)
            return;
        // Without a live music activity the last-played track resumes in its player.
        if (self->m_activities.activity(QStringLiteral("music")))
            postToMain(self, [self, action] {
                if (self)
                    self->m_activities.perform(action, QStringLiteral("music"));
            });
        else if (self->m_music)
            self->m_music->resumeLastPlayed(action);
    };
    actions.startTimer = [self](int minutes) {
        if (!self)
            return;
        self->m_home.close();
        self->startTimer(minutes);
    };
    actions.timer = [self](const QString& action) {
        postToMain(self, [self, action] {
            if (self)
                self->m_activities.perform(action, QStringLiteral("timer"));
        });
    };
    actions.queue = [self](std::function<void(MusicQueue)> answer) {
        if (!answer)
            return;
        if (self && self->m_music)
            self->m_music->router().queue(std::move(answer));
        else
            answer(MusicSourceRouter::nothingPlaying());
    };
    // The gear: the panel closes before the window comes up in front of it.
    actions.openSettings = [self] {
        if (!self)
            return;
        self->m_home.close();
        self->openSettings(SettingsPane::general);
    };
    actions.openNotification = [self](const QString& id) {
        if (!self)
            return;
        const auto live = self->m_activities.activity(id);
        if (live && live->kind == ActivityKind::download) {
            postToMain(self, [self, id] {
                if (self)
                    self->m_activities.perform(QStringLiteral("click"), id);
            });
            return;
        }
        self->m_activities.openDetail(id, 0);
    };
    actions.openEarlier = [self](const QString& id) {
        if (self)
            self->m_activities.reopenFromHistory(id);
    };
    actions.clearNotification = [self](const QString& id) {
        if (self)
            self->m_activities.end(id, ActivityState::dismissed);
    };
    actions.clearAllNotifications = [self] {
        if (!self)
            return;
        const QList<Activity> live = self->m_activities.activities().value();
        for (const Activity& a : live)
            if (a.category == ActivityCategory::notification)
                self->m_activities.end(a.id, ActivityState::dismissed);
    };
    actions.restoreNotification = [self](const QString& id) {
        if (self)
            self->m_activities.restoreFromHistory(QSet<QString>{id});
    };
    actions.markRead = [self](const QStringList& ids) {
        if (self)
            self->m_activities.markSeen(ids);
    };
    actions.perform = [self](const QString& action, const QString& id) {
        postToMain(self, [self, action, id] {
            if (self)
                self->m_activities.perform(action, id);
        });
    };
    return actions;
}

void AppDelegate::startTimer(int minutes)
{
    m_registry.perform(SystemCommand::startTimer(double(minutes) * 60.0), [](const CommandResult&) {});
}

void AppDelegate::copiedFeedback()
{
    if (!boolPreference(Pref::keyName(Pref::pillsCopied.name), Pref::pillsCopied.fallback))
        return;
    m_engine.showHUD(HUDPresentation{HUDPresentation::Kind::copied, 0, false, QString()});
}

void AppDelegate::scrubTick()
{
    if (!m_platform || !m_platform->sounds)
        return;
    const QDateTime now = m_activities.now();
    if (!scrubTickDue(m_lastScrubTick, now))
        return;
    m_lastScrubTick = now;
    m_platform->sounds->play(QStringLiteral("Tink"), 0.25);
}

bool AppDelegate::scrubTickDue(const QDateTime& last, const QDateTime& now)
{
    return !last.isValid() || last.msecsTo(now) > scrubTickSpacingMs;
}

void AppDelegate::pauseMedia()
{
    if (!m_music)
        return;
    if (const std::shared_ptr<MusicProvider>& active = m_music->router().active())
        active->pause();
}

void AppDelegate::airDropResult(bool sent)
{
    PillPresentation pill;
    pill.id = QUuid::createUuid();
    pill.sourceKey = QStringLiteral("airdrop");
    pill.symbol = sent ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle.fill");
    pill.title = sent ? QStringLiteral("Sent") : QStringLiteral("Couldn’t send");
    pill.subtitle = QStringLiteral("AirDrop");
    pill.tint = sent ? Tint::green : Tint::red;
    pill.tier = Tier::transient;
    pill.hold = pillDurationFactor() * 3.0;
    m_engine.enqueue(pill);
}

bool AppDelegate::musicExpanded() const
{
    return m_home.isOpen().value();
}

MenuBarPanelModel AppDelegate::makeMenuBarPanelModel()
{
    QPointer<AppDelegate> self(this);
    MenuBarPanelModel model;
    model.reportProblem = [self] {
        if (self)
            emit self->reportProblemRequested();
    };
    model.quit = [] { QCoreApplication::quit(); };
    if (m_music && m_music->floatingPlayer())
        model.showFloatingPlayer = [self] {
            if (self && self->m_music && self->m_music->floatingPlayer())
                self->m_music->floatingPlayer()->show();
        };
    if (m_settings) {
        model.openSettings = [self] {
            if (self)
                self->openSettings(SettingsPane::general);
        };
        model.openGuide = [self] {
            if (self)
                self->openSettings(SettingsPane::guide);
        };
        model.takeTour = startTour();
    }
    if (m_system) {
        model.startTimer = [self](int minutes) {
            if (self)
                self->startTimer(minutes);
        };
        if (const auto reason = recordingUnavailable())
            model.recordingUnavailableReason = *reason;
        else
            model.toggleRecording = [self] {
                if (self && self->m_system)
                    self->m_system->recording().toggle();
            };
        model.observeRecording = [self](std::function<void(bool)> observer) -> Subscription {
            if (!self || !self->m_system)
                return {};
            return self->m_system->recording().isRecording().subscribe(std::move(observer));
        };
    }
    return model;
}

} // namespace vesk
