#pragma once

#include "vesk/core/ActivityController.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/notifications/NotificationBannerReader.h"

#include <map>
#include <memory>

namespace vesk {

class Sounds;
class Workspace;

// Turns the banners the reader finds into notification activities: decides whether a banner is a
// missed call (handed to the call side), works out which application sent it, reads whether it can
// be replied to and which actions of its own it offers, presents it, plays the chosen sound, asks
// for reply suggestions and keeps the banner's element for a minute for actions on it. Owns the
// reader, the feature switch ("notifications.enabled") and the poll that notices granted trust.
// Main thread only.
class NotificationActivityController final : public ActivityController {
public:
    NotificationActivityController(ActivityManager& manager, Accessibility& ax, const Screens& screens,
                                   IslandVisibility& visibility, const Workspace& workspace, Sounds& sounds,
                                   std::shared_ptr<Scheduler> scheduler, MonotonicClock monotonic = steadyClock(),
                                   NotificationBannerReader::Queues queues = {});
    ~NotificationActivityController() override;

    Published<bool> enabled{true};
    Published<bool> trusted{false};

    // Stores the switch, writes "notifications.enabled", then stops the reader or starts.
    void setEnabled(bool on);
    void start();
    void presentBanner(const Banner& banner);
    // A banner its sender replaced with new texts: the activity it became takes them, its actions
    // and picture in place and is presented again as the newest (an open card only takes them);
    // one no longer live is presented anew.
    void updateBanner(const Banner& banner);
    void perform(const QString& actionID, const Activity& activity) override;

    std::function<void(const std::optional<CallBanner>&)> onCall;
    std::function<void()> onCallSpotted;
    // The call side answers true when it took the missed call; the banner then produces nothing.
    std::function<bool(const QString& caller, const std::optional<QString>& app)> onMissedCall;
    // The key of a captured icon for an application not installed here ("banner:<name>"), if any.
    std::function<std::optional<QString>(const QString& appName)> bannerIconKey;
    // Asks for reply suggestions: activity id, latest text, sender, earlier texts (oldest first).
    std::function<void(const QString&, const QString&, const QString&, const QStringList&)> requestReplySuggestions;
    // A banner with an element became notification `id` (its picture and icon can be taken now).
    std::function<void(const AXElement& element, const QString& id, const NotificationInfo& info)> onBannerPresented;
    // Messages and the web messenger can send (a script runner exists); their notifications get
    // the inline field only then.
    bool scriptReplyRoutes = false;
    // Carries out what the user chose on a notification's card (open, link, app actions, replies).
    std::function<void(const QString& actionID, const Activity& activity)> performAction;

    std::optional<QString> bundleIDForAppName(const QString& name) const;
    std::optional<QString> appNameFromTitle(const QString& title) const;
    void retireFromNotch(const QString& id);
    void adoptBannerIconKey(const QString& key, const QString& appName);
    // The icon under `key`, brought by notifications, is at hand now: those showing the bell in
    // its place are shown again.
    void ownIconArrived(const QString& key);

    // Activity id → the banner element it came from; an entry lives 60 s.
    const QHash<QString, AXElement>& bannerElements() const { return m_bannerElements; }
    // The banner element the activity came from, also after its minute (it may be gone by now).
    std::optional<AXElement> bannerElementOf(const QString& id) const;
    NotificationBannerReader& reader() { return *m_reader; }

    // Signal 0, emerge 0.2, hold 2.0 (2.6 without the floating island) × the pill duration factor,
    // return 0.38; persists, ends missed.
    static ActivityLifecycle notificationLifecycle();

private:
    void pollTrust();
    // Whether it can be answered and which actions of its own it offers (the first three).
    void readOwnActions(NotificationInfo& info, const AXElement& element) const;
    // Keeps the banner's element for acting on it for a minute from now.
    void rememberElement(const QString& id, const AXElement& element);
    void playSound();
    // Out of the notch once shown: hold + 2.78 s from now.
    void scheduleRetire(const QString& id);

    ActivityManager& m_manager;
    Accessibility& m_ax;
    const Workspace& m_workspace;
    Sounds& m_sounds;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<NotificationBannerReader> m_reader;
    QHash<QString, AXElement> m_bannerElements;
    QHash<quint64, QString> m_activityOfElement; // banner element id → the activity it became
    std::map<QString, ScheduledWork> m_forgetSteps;
    std::map<QString, ScheduledWork> m_retireSteps;
    ScheduledWork m_trustTimer;
    Subscription m_registration; // this kind's slot in the manager, given back when we go
};

} // namespace vesk
