/*
 * Banners read from the screen become activities here, are matched to an application, and are
 * handed to the manager. The reader's callbacks lead to presentBanner for a new banner and to
 * updateBanner for a changed one, which falls back to presenting when it knows no activity for the
 * element. Two maps tie banners to activities: one from element to activity ID, pruned as it
 * grows, and one from activity ID to element, forgotten after 60 seconds. A delayed step later
 * takes each activity out of the notch without ending it.
 */
#include "vesk/notifications/NotificationActivityController.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/core/Preferences.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/AppActions.h"
#include "vesk/notifications/NotificationSender.h"
#include "vesk/notifications/NotificationText.h"
#include "vesk/notifications/ReplyEligibility.h"
#include "vesk/platform/Sounds.h"
#include "vesk/platform/Workspace.h"

#include <QUuid>

#include <algorithm>
#include <cstring>
#include <array>

namespace vesk {

namespace {

struct KeywordApp {
    const char* keyword;
    const char* app;
};
// Rows are tried from the top and the first match wins, so their order decides mixed titles:
// "Battery timer" gives Clock, because "timer" stands before "battery".
constexpr std::array<KeywordApp, 9> kTitleKeywordApps{{
    {"airdrop", "AirDrop"},
    {"login item", "System Settings"},
    {"background item", "System Settings"},
    {"software update", "System Settings"},
    {"timer", "Clock"},
    {"alarm", "Clock"},
    {"stopwatch", "Clock"},
    {"screen time", "System Settings"},
    {"battery", "System Settings"},
}};

// Whether ASCII `text` holds the lower-case ASCII `keyword` in any letter case.
bool containsAsciiFolded(QStringView text, const char* keyword)
{
    const qsizetype length = qsizetype(std::strlen(keyword));
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // A text shorter than the keyword never enters the loop. For "Low Battery" and "battery" the
    // match is at i = 4, where 4 + 7 just equals the text's 11 characters.
    for (qsizetype i = 0; i + length <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < length && lower(text[i + k].unicode()) == char16_t(keyword[k]))
            ++k;
        if (k == length)
            return true;
    }
    return false;
}

// Longer than any application's name (the notification server cuts names at this length).
constexpr qsizetype kLongestAppName = 256;

// The result points into the activity's payload, so callers copy the info before they assign a new
// payload.
const NotificationInfo* notificationOf(const Activity& a)
{
    return a.payload ? std::get_if<NotificationInfo>(&*a.payload) : nullptr;
}

// Read anew at each call, so a changed preference applies from the next presentation on.
double holdSeconds()
{
    return (floatingIslandEnabled() ? 2.0 : 2.6) * pillDurationFactor();
}

} // namespace

NotificationActivityController::NotificationActivityController(ActivityManager& manager, Accessibility& ax,
                                                               const Screens& screens, IslandVisibility& visibility,
                                                               const Workspace& workspace, Sounds& sounds,
                                                               std::shared_ptr<Scheduler> scheduler,
                                                               MonotonicClock monotonic, NotificationBannerReader::Queues queues)
    : m_manager(manager)
    , m_ax(ax)
    , m_workspace(workspace)
    , m_sounds(sounds)
    , m_scheduler(scheduler)
{
    // With nothing stored, notifications are on. The value is set directly, so this default is not
    // written back as if the user had chosen it.
    enabled.set(Defaults::standard().boolValue(Pref::keyName(Pref::notificationsEnabled.name)).value_or(true));
    trusted.set(ax.isTrusted());
    m_reader = std::make_unique<NotificationBannerReader>(ax, screens, visibility, std::move(scheduler),
                                                          [&manager] { return manager.now(); }, std::move(monotonic),
                                                          std::move(queues));
    m_registration = m_manager.registerController(ActivityKind::notification, this);
    m_reader->onBanner = [this](const Banner& banner) { presentBanner(banner); };
    m_reader->onBannerChanged = [this](const Banner& banner) { updateBanner(banner); };
    // The outer callback is looked up when a call arrives and not copied here, so it may be
    // connected after construction.
    m_reader->onCall = [this](const std::optional<CallBanner>& call) {
        if (onCall)
            onCall(call);
    };
    m_reader->onCallSpotted = [this] {
        if (onCallSpotted)
            onCallSpotted();
    };
    // Starting comes last, once the reader's callbacks are in place and the controller is
    // registered, so no banner is read before it can be handled.
    if (enabled.value())
        start();
}

NotificationActivityController::~NotificationActivityController() = default;

ActivityLifecycle NotificationActivityController::notificationLifecycle()
{
    ActivityLifecycle lifecycle;
    lifecycle.signal = 0;
    lifecycle.emerge = 0.2;
    lifecycle.hold = holdSeconds();
    lifecycle.returnDuration = 0.38;
    lifecycle.persists = true;
    lifecycle.endsMissed = true;
    return lifecycle;
}

void NotificationActivityController::setEnabled(bool on)
{
    // Turning off stops the reader only; activities already presented stay with the manager.
    enabled.set(on);
    Defaults::standard().write(Pref::notificationsEnabled, on);
    if (on)
        start();
    else
        m_reader->stop();
}

void NotificationActivityController::start()
{
    Defaults& defaults = Defaults::standard();
    // The system prompt is asked for once at most, and only after onboarding. The flag is written
    // before the request, so later starts do not ask again whatever the user answers.
    if (defaults.read(Pref::onboardingDone) && !m_ax.isTrusted() && !defaults.read(Pref::notificationsAskedAccessibility)) {
        defaults.write(Pref::notificationsAskedAccessibility, true);
        m_ax.requestTrust(true);
    }
    trusted.set(m_ax.isTrusted());
    m_reader->start();
    m_trustTimer = m_scheduler->schedule(2.0, [this] { pollTrust(); });
}

void NotificationActivityController::pollTrust()
{
    const bool now = m_ax.isTrusted();
    trusted.setIfChanged(now);
    // Polling goes on every two seconds until trust is granted, then ends, as no further step is
    // scheduled.
    if (!now)
        m_trustTimer = m_scheduler->schedule(2.0, [this] { pollTrust(); });
}

std::optional<QString> NotificationActivityController::bundleIDForAppName(const QString& name) const
{
    // AirDrop gets a fixed identifier without a lookup among the installed applications.
    if (name == QLatin1String("AirDrop"))
        return QStringLiteral("com.apple.finder.Open-AirDrop");
    return m_workspace.applicationIDForName(name);
}

// Keywords come before the installed names, so a title such as "Timer" gives Clock even if an
// application is called that. A title matching neither gives nothing.
std::optional<QString> NotificationActivityController::appNameFromTitle(const QString& title) const
{
    // A flood's titles run to thousands of characters: an ASCII one (most) is searched where it
    // is, by ASCII case, which is what lowering it would match; any other is lowered once.
    const bool ascii = QtPrivate::isAscii(QStringView(title));
    const QString lowered = ascii ? QString() : title.toLower();
    for (const KeywordApp& row : kTitleKeywordApps)
        if (ascii ? containsAsciiFolded(title, row.keyword) : lowered.contains(QLatin1StringView(row.keyword)))
            return QString::fromLatin1(row.app);
    // No application goes by a longer name; asking the installed ones costs a look at their folders.
    if (title.size() <= kLongestAppName && bundleIDForAppName(title))
        return title;
    return std::nullopt;
}

void NotificationActivityController::presentBanner(const Banner& banner)
{
    // A missed call becomes a notification after all when no handler is connected or the handler
    // declines it by returning false.
    if (const auto caller = missedCallName(banner, m_reader->isCallApp); caller && onMissedCall && onMissedCall(*caller, banner.appName))
        return;

    std::optional<QString> appName = banner.appName ? banner.appName : appNameFromTitle(banner.title);
    // The entry a sender names for itself says who it is more surely than its name, when installed:
    // the card then names what "Open" brings forward.
    const std::optional<QString> entry = banner.element ? NotificationSender::desktopEntry(m_ax, *banner.element) : std::nullopt;
    // An entry that is not installed is ignored here, and the name lookups below take over.
    std::optional<QString> bundleID = entry && m_workspace.hasApplication(*entry) ? entry : std::nullopt;
    if (bundleID)
        if (const auto name = m_workspace.applicationName(*bundleID))
            appName = name;
    if (!bundleID && appName)
        bundleID = bundleIDForAppName(*appName);
    // Last try for an application on this computer: the banner may name a sender nobody can look
    // up while its title holds a keyword. Only the identifier is taken, so the name shown stays
    // the banner's.
    if (!bundleID)
        if (const auto titled = appNameFromTitle(banner.title))
            bundleID = bundleIDForAppName(*titled);
    // Only what a phone bridge relays belongs to an application elsewhere; a sender without a
    // desktop entry is still one of this computer's programs, with its own reply and actions.
    const bool fromPhone = NotificationSender::isPhoneBridge(entry, banner.appName);
    // The key may not be there yet for a phone's application; adoptBannerIconKey then fills it in
    // on live activities.
    if (!bundleID && fromPhone && banner.appName)
        bundleID = bannerIconKey ? bannerIconKey(*banner.appName) : std::nullopt;

    const QDateTime now = m_manager.now();
    NotificationInfo info;
    info.appName = appName;
    info.bundleID = bundleID;
    info.title = banner.title;
    info.body = banner.body;
    info.date = now;
    info.fromPhone = fromPhone;
    if (banner.element)
        info.ownIcon = NotificationSender::ownIconKey(m_ax, *banner.element);
    // Relayed notifications keep their defaults, because the element's actions would be the
    // bridge's and not the phone application's.
    if (banner.element && !fromPhone)
        readOwnActions(info, *banner.element);

    const QString id = QStringLiteral("notification-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Sweeping waits until the map exceeds twice the live activities plus 64, so with 10 live ones
    // it runs above 84 entries and not on every banner.
    if (banner.element) {
        // Entries of activities gone from the live list are dropped as new ones come.
        if (m_activityOfElement.size() > 2 * m_manager.activities().value().size() + 64)
            m_activityOfElement.removeIf([this](const auto& kept) { return !m_manager.activity(kept.value()); });
        // Inserting under an element ID already present replaces its activity, so a later change
        // of that banner reaches the newest one.
        m_activityOfElement.insert(banner.element->id(), id);
        rememberElement(id, *banner.element);
    }

    Activity activity;
    activity.id = id;
    activity.kind = ActivityKind::notification;
    activity.category = ActivityCategory::notification;
    activity.title = banner.title;
    activity.subtitle = banner.body;
    activity.icon = QStringLiteral("bell.fill");
    activity.state = ActivityState::idle;
    activity.createdAt = now;
    activity.updatedAt = now;
    activity.actions = {ActivityActionItem{QStringLiteral("open"), QStringLiteral("Open"), std::nullopt, ActivityActionItem::Role::primary},
                        ActivityActionItem{QStringLiteral("clear"), QStringLiteral("Clear"), std::nullopt, ActivityActionItem::Role::dismiss}};
    activity.expiration = ActivityExpiration::untilDismissed;
    activity.interaction = ActivityInteraction::none;
    activity.payload = info;
    activity.showsInNotch = true;
    m_manager.present(activity, notificationLifecycle());
    if (banner.element && onBannerPresented)
        onBannerPresented(*banner.element, id, info);

    playSound();

    // The activity is fetched again because the reply check needs what the manager holds now, and
    // presenting may not have kept it.
    if (const auto live = m_manager.activity(id); live && canReplyInline(*live, scriptReplyRoutes) && requestReplySuggestions) {
        const QString latest = isWebMessengerNotification(info) ? dropMessengerHostParts(info.body) : info.body;
        const QString key = matchKey(info.title);
        QList<Activity> kept;
        // Earlier messages of the same conversation are gathered from both history and live
        // activities. Bundle ID and title key must both match, and two missing bundle IDs count as
        // equal. The new activity is left out because its text is passed separately as the latest.
        for (const QList<Activity>* pool : {&m_manager.history().value(), &m_manager.activities().value()})
            for (const Activity& a : *pool) {
                const NotificationInfo* n = notificationOf(a);
                const std::optional<QString> otherID = n ? n->bundleID : std::nullopt;
                if (a.id != id && otherID == bundleID && matchKey(n ? n->title : QString()) == key)
                    kept << a;
            }
        std::stable_sort(kept.begin(), kept.end(), [](const Activity& a, const Activity& b) { return a.createdAt < b.createdAt; });
        QStringList earlier;
        // After sorting oldest first, the last four are taken: of 6 kept, mid(2) gives four; of 2
        // kept, the maximum with 0 prevents a negative start and gives both.
        for (const Activity& a : kept.mid(std::max<qsizetype>(0, kept.size() - 4)))
            if (const NotificationInfo* n = notificationOf(a))
                earlier << n->body;
        requestReplySuggestions(id, latest, info.title, earlier);
    }

    scheduleRetire(id);
}

void NotificationActivityController::readOwnActions(NotificationInfo& info, const AXElement& element) const
{
    const QStringList names = axActionNames(m_ax, element);
    info.canReply = std::any_of(names.cbegin(), names.cend(), [](const QString& n) { return actionLabel(n) == QLatin1String("reply"); });
    info.appActions = appActions(m_ax, element);
    // Four or more actions are cut to the first three; three or fewer stay as they are.
    if (info.appActions.size() >= 4)
        info.appActions = info.appActions.mid(0, 3);
}

void NotificationActivityController::rememberElement(const QString& id, const AXElement& element)
{
    m_bannerElements.insert(id, element);
    // The step is kept under the activity's ID, so remembering the element again replaces the
    // entry. Afterwards bannerElementOf can still rebuild the element from the other map.
    m_forgetSteps[id] = m_scheduler->schedule(60.0, [this, id] {
        m_bannerElements.remove(id);
        m_forgetSteps.erase(id);
    });
}

void NotificationActivityController::playSound()
{
    const QString sound = Defaults::standard().read(Pref::pillsSound);
    if (sound != QLatin1String("off") && !quietOrFullScreen())
        m_sounds.play(sound);
}

void NotificationActivityController::scheduleRetire(const QString& id)
{
    // The wait covers the hold, the 0.2 and 0.38 seconds that notificationLifecycle gives to
    // emerging and returning, and 2.2 more. With a hold of 2.6 that is 5.38 seconds, so the
    // activity does not leave the notch in mid-animation.
    m_retireSteps[id] = m_scheduler->schedule(holdSeconds() + 0.2 + 0.38 + 2.2, [this, id] {
        retireFromNotch(id);
        m_retireSteps.erase(id);
    });
}

void NotificationActivityController::updateBanner(const Banner& banner)
{
    // Only a banner with an element can yield an ID, so everything after the fallback below may
    // dereference the element.
    const QString id = banner.element ? m_activityOfElement.value(banner.element->id()) : QString();
    std::optional<Activity> activity = id.isEmpty() ? std::nullopt : m_manager.activity(id);
    const NotificationInfo* known = activity ? notificationOf(*activity) : nullptr;
    if (!known) {
        presentBanner(banner);
        return;
    }
    // The sender said something new under the same notification: it is the newest news, shown
    // again in the island as the one activity, unless its card is open, which takes the new texts.
    const QDateTime now = m_manager.now();
    // Copying the known info keeps the application's name, bundle ID and phone origin, which a
    // changed text does not affect. The copy must come before the payload is assigned, since known
    // points into it.
    NotificationInfo info = *known;
    info.title = banner.title;
    info.body = banner.body;
    info.date = now;
    info.ownIcon = NotificationSender::ownIconKey(m_ax, *banner.element);
    if (!info.fromPhone)
        readOwnActions(info, *banner.element);
    activity->title = banner.title;
    activity->subtitle = banner.body;
    activity->payload = info;
    // The creation time moves too, so the changed notification sorts as new among the messages
    // gathered for reply suggestions.
    activity->createdAt = now;
    activity->updatedAt = now;
    activity->showsInNotch = true;
    rememberElement(id, *banner.element);
    // An open card is updated in place, without sound, a new presentation or a new retire step, so
    // it is not disturbed while in use.
    if (activity->state == ActivityState::interactive) {
        m_manager.upsert(*activity);
    } else {
        m_manager.present(*activity, notificationLifecycle());
        playSound();
        scheduleRetire(id);
    }
    if (onBannerPresented)
        onBannerPresented(*banner.element, id, info);
}

std::optional<AXElement> NotificationActivityController::bannerElementOf(const QString& id) const
{
    if (const auto it = m_bannerElements.constFind(id); it != m_bannerElements.cend())
        return *it;
    // The map runs from element to activity, so finding an activity takes a walk over its entries.
    // The element is rebuilt from its ID and may be gone from the screen; callers must probe it.
    for (auto it = m_activityOfElement.cbegin(); it != m_activityOfElement.cend(); ++it)
        if (it.value() == id)
            return AXElement(it.key());
    return std::nullopt;
}

void NotificationActivityController::retireFromNotch(const QString& id)
{
    auto activity = m_manager.activity(id);
    if (!activity)
        return;
    // Only the notch flag is cleared, so the activity stays in the manager's list. One that has
    // ended meanwhile was caught above and is not brought back.
    activity->showsInNotch = false;
    activity->updatedAt = m_manager.now();
    m_manager.upsert(*activity);
}

void NotificationActivityController::adoptBannerIconKey(const QString& key, const QString& appName)
{
    // A copy: each upsert replaces the manager's list under a loop over it.
    const QList<Activity> live = m_manager.activities().value();
    for (Activity activity : live) {
        const NotificationInfo* info = notificationOf(activity);
        // Others without an application here already show the captured icon by their name.
        if (!info || !info->fromPhone || info->appName != appName || (info->bundleID && *info->bundleID != key))
            continue;
        // The info is copied and changed before it replaces the payload it came from. Activities
        // that already carry the key pass through here as well and get a new update time.
        NotificationInfo changed = *info;
        changed.bundleID = key;
        activity.payload = changed;
        activity.updatedAt = m_manager.now();
        m_manager.upsert(activity);
    }
}

void NotificationActivityController::ownIconArrived(const QString& key)
{
    const QList<Activity> live = m_manager.activities().value();
    for (Activity activity : live) {
        const NotificationInfo* info = notificationOf(activity);
        if (!info || info->ownIcon != key)
            continue;
        // The key itself is unchanged; the new update time alone marks the activity as changed now
        // that its icon can be shown.
        activity.updatedAt = m_manager.now();
        m_manager.upsert(activity);
    }
}

void NotificationActivityController::perform(const QString& actionID, const Activity& activity)
{
    // Without a connected handler the action is dropped silently.
    if (performAction)
        performAction(actionID, activity);
}

} // namespace vesk
