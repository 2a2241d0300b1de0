/*
 * Builds the call objects over the platform's ports and joins them with callbacks. The constructor
 * makes the helpers first and the controller last, then gives the controller functions for ending
 * a video call, pressing accessibility elements and opening applications. wire() links it to
 * notification capture in both directions: banners and missed calls come in, and the ringing state
 * goes back to the banner reader. wire() belongs before registerViews(), which reads once whether
 * a message can be sent, and wire() is what sets that sender here.
 */
#include "vesk/app/Calls.h"

#include "vesk/app/NotificationCapture.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/calls/CallActivityController.h"
#include "vesk/calls/CallAlertText.h"
#include "vesk/calls/CallTrace.h"
#include "vesk/calls/CallAudio.h"
#include "vesk/calls/CallAudioMonitor.h"
#include "vesk/calls/ContactPhotos.h"
#include "vesk/calls/FaceTimeCallControl.h"
#include "vesk/calls/views/CallViews.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/notifications/BannerWindow.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/platform/Accessibility.h"
#include "vesk/platform/AppAudio.h"
#include "vesk/platform/CallApps.h"
#include "vesk/platform/Contacts.h"
#include "vesk/platform/PointerClicks.h"
#include "vesk/platform/SystemInfo.h"
#include "vesk/platform/TextRecognizer.h"
#include "vesk/platform/Workspace.h"

#include <QPointer>

namespace vesk {

bool Calls::canRunOn(const PlatformBackends& p)
{
    // These six are dereferenced by the constructor or its callbacks. The text recognizer and the
    // pointer clicks are not required: without them the warm-up returns early and the click
    // callback stays unset.
    return p.callApps && p.appAudio && p.contacts && p.systemInfo && p.accessibility && p.workspace;
}

Calls::Calls(PlatformBackends& platform, ActivityManager& manager, IslandVisibility& visibility, std::shared_ptr<Scheduler> scheduler)
    : m_platform(platform), m_manager(manager), m_scheduler(std::move(scheduler))
{
    m_audio = std::make_unique<CallAudio>(*platform.appAudio, *platform.callApps);
    m_monitor = std::make_unique<CallAudioMonitor>(*platform.appAudio, *platform.callApps);
    m_photos = std::make_unique<ContactPhotos>(platform.contacts, *platform.systemInfo);
    m_alertText = std::make_unique<CallAlertText>(*platform.accessibility, *platform.systemInfo, platform.textRecognizer);
    // FaceTime's call window is read from the same tree; none runs on Linux, so it is never found.
    m_faceTime = std::make_unique<FaceTimeCallControl>(*platform.accessibility, m_scheduler);
    // The `scheduler` parameter was moved from in the initializer list and is empty by now, so the
    // member is passed on. The controller also takes the audio object by reference, which is why
    // that one is made earlier.
    m_controller = std::make_unique<CallActivityController>(manager, m_scheduler, *m_audio, visibility);

    CallActivityController& c = *m_controller;
    Accessibility& ax = *platform.accessibility;
    FaceTimeCallControl& faceTime = *m_faceTime;
    c.callWindowFound = [&faceTime] { return faceTime.findFaceTimeCallWindow().has_value(); };
    c.endVideoCall = [&faceTime](std::function<void(std::optional<QString>)> done) { faceTime.endFaceTimeCall(std::move(done)); };
    c.performAXAction = [&ax](const AXElement& element, const QString& action) { return ax.performAction(element, action); };
    Workspace& workspace = *platform.workspace;
    // An identifier the workspace does not know is dropped without any report to the caller.
    c.openApplication = [&workspace](const QString& id) {
        if (workspace.hasApplication(id))
            workspace.openApplication(id);
    };
    // A missed call is returned with FaceTime where it exists, else with the application that
    // posted the call, launched from its desktop entry.
    static const QString faceTimeID = QStringLiteral("com.apple.FaceTime");
    // Gives the name of the application to call back with, or nullopt when there is none. Where
    // FaceTime is present, the poster's name is not looked at. Otherwise the name is resolved to
    // an identifier, which must belong to a present application; a missing, empty or unresolvable
    // name ends in nullopt.
    c.callBackApp = [&workspace](const std::optional<QString>& postedBy) -> std::optional<QString> {
        if (workspace.hasApplication(faceTimeID))
            return QStringLiteral("FaceTime");
        if (!postedBy || postedBy->isEmpty())
            return std::nullopt;
        const auto id = workspace.applicationIDForName(*postedBy);
        if (!id || !workspace.hasApplication(*id))
            return std::nullopt;
        // The workspace's own name for the application is preferred; the name from the
        // notification stands in when it has none.
        return workspace.applicationName(*id).value_or(*postedBy);
    };
    // Takes a name rather than an identifier, so a name returned by callBackApp is resolved a
    // second time here. "FaceTime" maps to the fixed identifier only while that application is
    // present, else it is looked up like any other name. If nothing is found, nothing opens.
    c.callBack = [&workspace](const QString& appName) {
        const auto id = appName == QLatin1String("FaceTime") && workspace.hasApplication(faceTimeID)
                            ? std::optional(faceTimeID)
                            : workspace.applicationIDForName(appName);
        if (id && workspace.hasApplication(*id))
            workspace.openApplication(*id);
    };
}

// Defined here because the header only forward-declares the types held by the unique pointers, and
// deleting them needs the complete types.
Calls::~Calls() = default;

bool Calls::textRecognitionReady() const { return m_alertText->ready(); }

void Calls::requestContactsLater()
{
    // Decided now, at launch: finishing the tour within the next 10 s does not ask.
    if (!Defaults::standard().read(Pref::onboardingDone))
        return;
    // The authorization is read when the delay is over, so an answer given in the meantime means
    // no request is made.
    m_contactsRequest = m_scheduler->schedule(10.0, [this] {
        if (m_platform.systemInfo->contactsAuthorization() == ContactsAuthorization::notDetermined)
            m_photos->requestAccess();
    });
}

void Calls::warmUpTextRecognitionLater()
{
    // The conditions are tested when the delay ends, not when it starts. m_warmingUp covers the
    // time in which a load is running but ready() is still false, so a repeated call does not
    // start a second one.
    m_warmUp = m_scheduler->schedule(15.0, [this] {
        if (!m_platform.textRecognizer || !m_platform.systemInfo->screenCaptureAllowed() || m_alertText->ready()
            || m_warmingUp)
            return;
        // Set before the load starts, so that a completion running at once would still leave it
        // false.
        m_warmingUp = true;
        m_alertText->warmUpInBackground([this](double seconds) {
            m_warmingUp = false;
            Trace::callTextRecognitionReady(seconds);
        });
    });
}

void Calls::wire(NotificationCapture& notifications)
{
    NotificationActivityController* notes = notifications.controller();
    // Without a notification controller nothing below is linked: no banners arrive, the call audio
    // is not watched, and the message sender is not set.
    if (!notes)
        return;
    CallActivityController& calls = *m_controller;
    const CallApps& apps = *m_platform.callApps;
    NotificationBannerReader& reader = notes->reader();
    // A notification without an application name never counts as coming from a call application.
    reader.isCallApp = [&apps](const std::optional<QString>& name) { return name && apps.isCallAppName(*name); };

    // Alerts that say too little through their elements are read from their pictures; the End
    // control of such an in-call banner is found in its picture too.
    CallAlertText& alertText = *m_alertText;
    alertText.setWindowCapture(notifications.bannerCapture());
    // Translates the reading into the parser's own type. An alert whose picture gives no caller
    // stays nullopt, so the parser can tell it from a reading.
    reader.parser().setReadAlertPicture([&alertText](const AXElement& alert, const QString& key) -> std::optional<CallAlertReading> {
        const auto caller = alertText.read(alert, key);
        if (!caller)
            return std::nullopt;
        return CallAlertReading{caller->name, caller->detail, caller->accept, caller->decline};
    });
    // Each new call watch starts without the readings made during an earlier one.
    reader.onCallWatchStarted = [&alertText] { alertText.forgetReadings(); };
    // Controls found only in a picture are pressed with a click where they are drawn.
    if (const std::shared_ptr<PointerClicks> clicks = m_platform.pointerClicks) {
        BannerWindow& window = reader.bannerWindow();
        // The banner window turns the alert and offset into the point handed to the inner
        // function. `clicks` is captured as a shared pointer and stays alive with the callback;
        // `window` is a plain reference and relies on the reader outliving the controller.
        calls.clickInBannerWindow = [&window, clicks](const AXElement& alert, QPointF offset, std::function<void(bool)> done) {
            window.clickInBannerWindow(alert, offset.x(), offset.y(), [clicks](QPointF point) { return clicks->click(point); },
                                       std::move(done));
        };
    }
    calls.endSearch = [&alertText](const AXElement& alert, std::function<void(std::optional<QPointF>)> done) {
        alertText.endButtonPoint(alert, std::move(done));
    };

    notes->onCall = [&calls](const std::optional<CallBanner>& banner) { calls.callBannerChanged(banner); };
    // The controller's result is passed back to the notification side, so this callback must keep
    // its return.
    notes->onMissedCall = [&calls](const QString& caller, const std::optional<QString>& app) {
        return calls.missedCallNoticed(caller, app);
    };
    // The reader is held weakly here: a ringing change that arrives after it is gone does nothing.
    calls.onRinging = [weakReader = QPointer<NotificationBannerReader>(&reader)](bool on) {
        if (weakReader)
            weakReader->watchCalls(on);
    };
    calls.watchCallAudio(*m_monitor);
    notes->onCallSpotted = [&calls] { calls.callSpotted(); };

    // Without actions, or with an empty reply function, the sender stays empty and registerViews()
    // reports that messages can't be sent.
    if (NotificationActions* actions = notifications.actions())
        calls.sendMessage = actions->sendMessagesReply;
}

void Calls::registerViews(IslandViews& views, AnimationEngine* engine)
{
    // The scheduler, manager, engine and photos go in as plain pointers, so they have to outlive
    // the views built from them.
    CallUI::Environment env;
    env.scheduler = m_scheduler.get();
    env.clock = [manager = &m_manager] { return manager->now(); };
    env.engine = engine;
    env.photos = m_photos.get();
    env.canSendMessages = bool(m_controller->sendMessage);
    views.merge(CallViews::viewSet(env));
}

} // namespace vesk
