#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/ActivityController.h"
#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/core/Scheduler.h"
#include "vesk/notifications/CallBanner.h"
#include "vesk/notifications/MessagesReply.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class ActivityManager;
class CallAudio;
class CallAudioMonitor;
class IslandVisibility;

// Keeps the one live call activity, "call", and decides from the call alert's readings, the call
// apps' audio and the ringtone whether a call rings, is in progress here, ended, was declined here,
// was taken on another device or was missed; carries out what the user chooses on a call activity.
// Registered as the controller of the call kind while it lives. Main thread.
class CallActivityController final : public QObject, public ActivityController {
    Q_OBJECT
public:
    struct PendingMiss {
        QString name;
        std::optional<QString> detail;
        double rang = 0;
    };
    struct NamedAt {
        QString name;
        QDateTime at;
    };
    // Looks for the End control in the in-call banner's picture and answers once, on the main thread,
    // with its position from the element's top-left corner.
    using EndSearch = std::function<void(const AXElement& alert, std::function<void(std::optional<QPointF>)> done)>;
    // Clicks the alert at its top-left corner plus the offset; answers once, on the main thread,
    // whether it clicked (false: the alert or its window is gone).
    using BannerClick = std::function<void(const AXElement& alert, QPointF offset, std::function<void(bool clicked)> done)>;
    // Asks the video-call app to end its call; answers "controls", "quit", or nothing without a call window.
    using VideoCallEnd = std::function<void(std::function<void(std::optional<QString> way)> done)>;

    CallActivityController(ActivityManager& manager, std::shared_ptr<Scheduler> scheduler, const CallAudio& audio,
                           IslandVisibility& visibility, QObject* parent = nullptr);
    ~CallActivityController() override;

    // "accept", "decline", "message:<text>", "option:<label>", "end", "showCall", "facetime",
    // "clear", "dismiss"; anything else is only traced.
    void perform(const QString& actionID, const Activity& activity) override;

    // Inputs.
    void callBannerChanged(const std::optional<CallBanner>& banner);
    void watchCallAudio(CallAudioMonitor& monitor);
    void audioChanged();
    void ringtoneChanged();
    void callSpotted();
    // Always true: a missed-call notice belongs to the call side. `app` is the application that
    // posted the notice, when it says.
    bool missedCallNoticed(const QString& name, const std::optional<QString>& app = std::nullopt);

    // Steps also taken by the call's actions.
    void startInCallWatch();
    void endCall();
    void declinedHere();
    void setAnsweredHere(bool v) { m_answeredHere = v; }
    void setHandledHere(bool v) { m_handledHere = v; }

    Activity callActivity(const CallInfo& info) const;

    // What the controller holds.
    const std::optional<CallBanner>& banner() const { return m_banner; }
    const std::optional<QPointF>& endPoint() const { return m_endPoint; }
    const std::optional<CallInfo>& info() const { return m_info; }
    const std::optional<CallInfo>& ongoing() const { return m_ongoing; }
    bool provisional() const { return m_provisional; }
    const std::optional<PendingMiss>& pendingMiss() const { return m_pendingMiss; }
    bool inCallWatchRunning() const { return m_audioTimer.isPending(); }

    // Wired at launch, or replaced by tests.
    std::function<bool()> callAudioOn;
    std::function<bool()> ringtoneOn;
    std::function<void(bool)> onRinging;
    // Whether a video call window that can be ended is on screen; unset where there is none.
    std::function<bool()> callWindowFound;
    EndSearch endSearch;
    // What the actions drive; an unset one answers as a failure or as nothing there.
    std::function<std::int32_t(const AXElement& element, const QString& action)> performAXAction;
    BannerClick clickInBannerWindow;
    MessagesReply::Sender sendMessage;
    VideoCallEnd endVideoCall;
    std::function<void(const QString& bundleID)> openApplication;
    // The application a missed call is returned with, by its name: FaceTime where it exists, else
    // the application that posted the call when it can be launched; none offers no call-back
    // button. Unset: none.
    std::function<std::optional<QString>(const std::optional<QString>& postedBy)> callBackApp;
    // Launches the named call-back application.
    std::function<void(const QString& appName)> callBack;

    double answerGrace = 1.2;
    double endGrace = 1.0;
    double missedBannerWait = 8.0;
    double ringOut = 20.0;
    double provisionalLimit = 10.0;

private:
    bool rings() const;
    // The listed "call" entry; one that already completed belongs to the call before and does not count.
    std::optional<Activity> listedCall() const;
    void refreshCallActivity();
    void newRingingCall(const CallBanner& banner);
    void updateInCallBanner(const CallBanner& banner);
    void answerCheck();
    void goneCheck();
    void bannerGone();
    void inCallTick();
    void armInCallTick();
    void startProvisional();
    void endProvisional();
    void armProvisionalTick();
    void pendingMissCheck();
    void recordMissedCall(const QString& name, const std::optional<QString>& detail, const std::optional<QString>& app);
    double secondsSince(const QDateTime& then) const;
    bool press(const AXElement& element, const QString& action);
    void accept();
    void decline();
    void declineWithMessage(const QString& text, const Activity& activity);
    void chooseOption(const QString& label);
    void end();
    void waitForVideoCallWindow(const QString& way, int looksLeft);

    ActivityManager& m_manager;
    std::shared_ptr<Scheduler> m_scheduler;
    const CallAudio& m_audio;
    IslandVisibility& m_visibility;

    std::optional<CallBanner> m_banner;
    std::optional<QPointF> m_endPoint;
    bool m_lookingForEnd = false;
    std::optional<CallInfo> m_info;
    std::optional<QDateTime> m_ringStartedAt;
    bool m_answeredHere = false;
    bool m_handledHere = false;
    ScheduledWork m_goneCheck;
    bool m_bannerSaysMissed = false;
    std::optional<QString> m_noticeApp; // who posted the notice behind m_bannerSaysMissed
    std::optional<CallInfo> m_ongoing;
    ScheduledWork m_audioTimer;
    bool m_heardAudio = false;
    QDateTime m_lastAudioAt;
    ScheduledWork m_answerCheck;
    std::optional<PendingMiss> m_pendingMiss;
    ScheduledWork m_pendingMissCheck;
    std::optional<NamedAt> m_lastMissed;
    std::optional<NamedAt> m_lastDeclined;
    std::optional<QDateTime> m_ringtoneSince;
    QDateTime m_lastRingtone;
    bool m_provisional = false;
    bool m_ignoreToneUntilSilent = false;
    ScheduledWork m_provisionalTimer;
    QDateTime m_quietUntil;
    ScheduledWork m_detailClose;
    std::vector<ScheduledWork> m_rechecks;
    ScheduledWork m_videoWindowWait;
    Subscription m_registration;
};

} // namespace vesk
