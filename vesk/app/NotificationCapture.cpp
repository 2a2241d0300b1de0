#include "vesk/app/NotificationCapture.h"

#include "vesk/app/AppTrace.h"
#include "vesk/app/ArchiveSaver.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/AppleEvents.h"
#include "vesk/core/MainThread.h"
#include "vesk/core/BackgroundReads.h"
#include "vesk/island/views/PillView.h"
#include "vesk/core/AppIconCache.h"
#include "vesk/notifications/AttachmentStore.h"
#include "vesk/notifications/BannerExtrasCapture.h"
#include "vesk/notifications/BannerIcons.h"
#include "vesk/notifications/MessagesReply.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/notifications/NotificationArchive.h"
#include "vesk/notifications/NotificationsCapability.h"
#include "vesk/music/AverageColor.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/notifications/NotificationUI.h"
#include "vesk/notifications/ReplyStatus.h"
#include "vesk/notifications/ReplySuggestions.h"
#include "vesk/notifications/WebMessengerReply.h"
#include "vesk/notifications/views/NotificationViews.h"
#include "vesk/platform/WindowCapture.h"

#include <QHash>
#include <QSet>

namespace vesk {

NotificationCapture::NotificationCapture(ActivityManager& manager, Platform platform, std::shared_ptr<Scheduler> scheduler)
    : m_manager(manager)
    , m_platform(std::move(platform))
    , m_scheduler(std::move(scheduler))
    , m_replyStatus(std::make_unique<ReplyStatus>())
    , m_attachments(std::make_unique<AttachmentStore>())
    , m_appIcons(std::make_unique<AppIconCache>(m_platform.workspace))
    , m_suggestions(std::make_unique<ReplySuggestions>(m_platform.languageModel.get()))
    , m_averageColor(std::make_unique<AverageColor>())
    , m_ui(std::make_unique<NotificationUI>(*m_replyStatus, *m_suggestions, *m_attachments))
{
    m_ui->appIcon = [icons = m_appIcons.get()](const QString& key) { return icons->appIcon(key); };
    m_ui->averageColor = [average = m_averageColor.get()](const QByteArray& png) { return (*average)(png); };
    if (PillServices* pills = m_platform.pills) {
        pills->attachments = &m_attachments->images;
        pills->appIcon = [icons = m_appIcons.get()](const QString& key) { return icons->appIcon(key).value_or(QImage()); };
    }
}

NotificationCapture::~NotificationCapture()
{
    // A read still under way answers nothing from here and is not waited for.
    m_archiveRead.reset();
    if (m_watchUnread)
        m_watchUnread({});
    m_ui->canOpen = nullptr;
    m_ui->senderListens = nullptr;
    if (PillServices* pills = m_platform.pills) {
        pills->attachments = nullptr;
        pills->appIcon = nullptr;
        pills->celebration = nullptr;
    }
}

std::shared_ptr<NotificationsCapability> NotificationCapture::capability()
{
    if (!m_platform.accessibility)
        return nullptr;
    if (m_capability)
        return m_capability;
    m_capability = std::make_shared<NotificationsCapability>(*m_platform.accessibility);
    if (!m_platform.makeServer)
        return m_capability;
    // The capability is read again whenever the bus name is taken, lost or freed.
    std::weak_ptr<NotificationsCapability> weakCapability = m_capability;
    Server started = m_platform.makeServer([weakCapability] {
        if (auto capability = weakCapability.lock())
            capability->availabilityChanged();
    });
    m_server = std::move(started.server);
    m_bannerCapture = std::move(started.bannerCapture);
    m_unread = std::move(started.unread);
    m_watchUnread = std::move(started.watchUnread);
    m_stopAnswering = std::move(started.stopAnswering);
    return m_capability;
}

void NotificationCapture::createController()
{
    const Platform& p = m_platform;
    if (!p.accessibility || !p.screens || !p.visibility || !p.workspace || !p.sounds || m_controller)
        return;
    NotificationBannerReader::Queues queues;
    queues.scanHere = p.bannerScanHere;
    m_controller = std::make_unique<NotificationActivityController>(m_manager, *p.accessibility, *p.screens, *p.visibility,
                                                                    *p.workspace, *p.sounds, m_scheduler, steadyClock(),
                                                                    std::move(queues));
    NotificationActivityController& controller = *m_controller;

    if (p.systemInfo && m_bannerCapture) {
        m_bannerIcons = std::make_unique<BannerIcons>(*m_appIcons, *p.systemInfo, *m_bannerCapture, BannerIcons::defaultFolder());
        BannerIcons& icons = *m_bannerIcons;
        m_appIcons->bannerIconKey = [&icons](const QString& appName) { return icons.bannerIconKey(appName); };
        controller.bannerIconKey = [&icons](const QString& appName) { return icons.bannerIconKey(appName); };
        m_extras = std::make_unique<BannerExtrasCapture>(*p.accessibility, *p.screens, controller.reader().flags(), icons,
                                                         *m_attachments, *p.systemInfo, *m_bannerCapture, m_scheduler);
        m_extras->adoptBannerIconKey = [&controller](const QString& key, const QString& appName) {
            controller.adoptBannerIconKey(key, appName);
        };
        m_extras->ownIconArrived = [&controller](const QString& key) { controller.ownIconArrived(key); };
        controller.onBannerPresented = [extras = m_extras.get()](const AXElement& element, const QString& id, const NotificationInfo& info) {
            extras->bannerPresented(element, id, info);
        };
    }

    if (!p.windows)
        return;
    m_actions = std::make_unique<NotificationActions>(m_manager, controller, *p.accessibility, *p.screens, *p.workspace, *p.windows,
                                                      *m_replyStatus, m_scheduler);
    m_actions->listRoute = !m_server;
    controller.performAction = [actions = m_actions.get()](const QString& actionID, const Activity& activity) {
        actions->perform(actionID, activity);
    };
    m_ui->canOpen = [actions = m_actions.get()](const Activity& activity) { return actions->canOpen(activity); };
    m_ui->senderListens = [actions = m_actions.get()](const Activity& activity) { return actions->senderListens(activity); };
    controller.requestReplySuggestions = [suggestions = m_suggestions.get()](const QString& id, const QString& latest,
                                                                             const QString& sender, const QStringList& earlier) {
        suggestions->request(id, latest, sender, earlier);
    };
    // Loads the model once at launch, where there is one.
    m_suggestions->prewarm();
    if (!p.automation)
        return;
    // Scripts answer through the runner's own turn of the main queue, and not at all once it is gone.
    m_appleEvents = std::make_unique<AppleEvents>(p.automation, *m_scheduler);
    // Without a script runner (Linux) the Messages and web-messenger routes cannot send: they are
    // left out, and their notifications get no reply field on their account.
    if (!m_appleEvents->unavailableReason().isEmpty())
        return;
    AppleEvents* events = m_appleEvents.get();
    const MessagesReply::ScriptRun run = [events](const QString& script, double timeoutSeconds, AppleEvents::RunDone runDone) {
        events->run(script, timeoutSeconds, events, std::move(runDone));
    };
    m_actions->sendMessagesReply = [run](const QString& text, const QString& recipient, std::function<void(MessagesReply::Result)> done) {
        MessagesReply::send(text, recipient, run, std::move(done));
    };
    m_webMessenger = std::make_unique<WebMessengerReply>(run, m_scheduler);
    m_actions->sendWebMessengerReply = [web = m_webMessenger.get()](const QString& text, const QString& chat, const QString& browserID,
                                                                     std::function<void(WebMessengerResult)> done) {
        web->send(text, chat, browserID, std::move(done));
    };
    controller.scriptReplyRoutes = true;
    m_ui->scriptRoutes = true;
}

void NotificationCapture::registerViews(IslandServices& island, AnimationEngine* engine)
{
    NotificationViewEnvironment env;
    env.ui = m_ui.get();
    env.scheduler = m_scheduler.get();
    env.engine = engine;
    env.chipsHovered = [this](bool hovered) { m_replyChipsHovered = hovered; };
    island.views.merge(NotificationViews::viewSet(env));
    island.pills.celebration = NotificationViews::pillCelebration(env);
}

void NotificationCapture::fillIslandNeighbours(IslandNeighbours& neighbours)
{
    neighbours.notificationAmbientTint = [ui = m_ui.get()](const Activity& activity) { return ui->ambientTint(activity); };
}

// The read shares what it brings with its thread, which may outlive this (given up at quit).
struct NotificationCapture::ArchiveRead {
    std::shared_ptr<ArchivedActivities> archived = std::make_shared<ArchivedActivities>(); // read once answered
    BackgroundReads reads{"vesk.archive-read"};
};

void NotificationCapture::restoreArchive()
{
    m_archiveRead = std::make_unique<ArchiveRead>();
    ArchiveRead* read = m_archiveRead.get();
    std::function<ArchivedActivities(const QDateTime&, ReadGate*)> load = m_platform.loadArchive;
    if (!load)
        load = [](const QDateTime& now, ReadGate* gate) { return NotificationArchive::load(now, gate); };
    read->reads.run([load = std::move(load), gate = read->reads.gate(), archived = read->archived,
                     now = QDateTime::currentDateTime()] { *archived = load(now, gate.get()); },
                    [this] { takeInArchive(); });
}

void NotificationCapture::takeInArchive()
{
    if (!m_archiveRead)
        return; // given up at termination
    ArchivedActivities archived = std::move(*m_archiveRead->archived);
    m_archiveRead.reset();
    // A save made meanwhile may have been what the read found: what this run has is not read back.
    if (m_storedRecords) {
        QSet<QString> ours;
        for (const QList<Activity>* list : {&m_manager.activities().value(), &m_manager.history().value()})
            for (const Activity& a : *list)
                ours.insert(a.id);
        const auto isOurs = [&](const Activity& a) { return ours.contains(a.id); };
        archived.current.removeIf(isOurs);
        archived.earlier.removeIf(isOurs);
    }
    // Saves from here hold the records as activities: no longer copied from the file.
    m_storedRecords.reset();
    m_manager.restoreArchive(archived);
    Trace::notificationsRestored(archived.current, archived.earlier);
    if (m_archiveSaverWanted && !m_archiveSaver)
        startArchiveSaver();
}

void NotificationCapture::abandonArchiveRead()
{
    if (!m_archiveRead)
        return;
    // The read may be stuck in the kernel (a file that never answers) or take long (a big file):
    // what it would bring is dropped and nothing waits for it. The saves keep the file's records.
    m_archiveRead.reset();
    if (!m_storedRecords)
        m_storedRecords = std::make_shared<NotificationArchive::StoredRecords>();
    if (m_archiveSaverWanted && !m_archiveSaver)
        startArchiveSaver();
}

void NotificationCapture::saveArchiveOnChanges()
{
    if (m_archiveSaverWanted)
        return;
    m_archiveSaverWanted = true;
    // While the archive is read (a big one takes long), what this run answers is saved all the same,
    // before the file's own records: the five seconds hold from the start.
    if (m_archiveRead && !m_storedRecords)
        m_storedRecords = std::make_shared<NotificationArchive::StoredRecords>();
    startArchiveSaver();
}

void NotificationCapture::startArchiveSaver()
{
    // Built and written off the main thread: a day's archive in a flood is thousands of records.
    ArchiveSaver::Save save = [](const QList<Activity>& current, const QList<Activity>& earlier, const ArchiveSaver::Unreads& unread) {
        NotificationArchive::save(current, earlier, QDateTime::currentDateTime(), unread);
    };
    m_archiveSaver = std::make_unique<ArchiveSaver>(m_manager, save, m_scheduler, ArchiveSaver::Writes::onQueue);
    // While the stored records are not taken in (the read runs, or was given up at quit), this run's
    // are written before them; each pair as things stood when it was taken.
    m_archiveSaver->setSaveFor([this, save]() -> ArchiveSaver::Save {
        if (!m_storedRecords)
            return save;
        return [stored = m_storedRecords](const QList<Activity>& current, const QList<Activity>& earlier,
                                          const ArchiveSaver::Unreads& unread) {
            NotificationArchive::save(current, earlier, QDateTime::currentDateTime(), unread, *stored);
        };
    });
    if (!m_unread)
        return;
    m_archiveSaver->setUnread([this] { return takeUnread(); });
    if (m_watchUnread)
        m_watchUnread([saver = m_archiveSaver.get()] { saver->unreadChanged(); });
}

ArchiveSaver::Unread NotificationCapture::takeUnread() const
{
    const Waiting waiting = m_unread();
    // A flood comes from few applications: each is looked up once, here.
    QHash<QString, std::optional<QString>> bundleIDs;
    if (m_controller)
        for (const QString& app : waiting.apps)
            bundleIDs.insert(app, m_controller->bundleIDForAppName(app));
    return [list = waiting.list, bundleIDs = std::move(bundleIDs)] {
        const QList<Unread> unread = list();
        ArchiveSaver::Unreads out;
        out.reserve(unread.size());
        for (const Unread& u : unread)
            out.append({QStringLiteral("notification-") + u.key.toString(QUuid::WithoutBraces).toUpper(), u.banner.appName,
                        u.banner.appName ? bundleIDs.value(*u.banner.appName) : std::nullopt, u.banner.title, u.banner.body, u.answeredAt});
        return out;
    };
}

void NotificationCapture::applicationWillTerminate()
{
    // Nothing is answered after the last save.
    if (m_stopAnswering)
        m_stopAnswering();
    abandonArchiveRead();
    if (m_controller) {
        m_controller->reader().bannerWindow().restoreBannerWindow();
        // What was read and not handed on yet goes with the server's copy, unless the archive
        // keeps what the server answered anyway: thousands handed on here would hold the quit.
        if (!m_unread || !m_archiveSaver)
            m_controller->reader().deliverAllPending();
    }
    // A change inside the last second would otherwise never reach the file.
    m_manager.announceGathered();
    if (m_archiveSaver) {
        m_archiveSaver->unreadChanged();
        m_archiveSaver->flush();
    }
}

} // namespace vesk
