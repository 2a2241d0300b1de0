#include "vesk/app/Calls.h"

#include "vesk/app/NotificationCapture.h"
#include "vesk/app/PlatformBackends.h"
#include "vesk/calls/CallActivityController.h"
#include "vesk/calls/CallAlertText.h"
#include "vesk/calls/CallTrace.h"
#include "vesk/calls/CallAudio.h"
#include "vesk/calls/CallAudioMonitor.h"
#include "vesk/calls/ContactPhotos.h"
#include "vesk/calls/views/CallViews.h"
#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/notifications/NotificationActions.h"
#include "vesk/notifications/NotificationActivityController.h"
#include "vesk/platform/Accessibility.h"
#include "vesk/platform/AppAudio.h"
#include "vesk/platform/CallApps.h"
#include "vesk/platform/Contacts.h"
#include "vesk/platform/SystemInfo.h"
#include "vesk/platform/TextRecognizer.h"
#include "vesk/platform/Workspace.h"

#include <QPointer>

namespace vesk {

bool Calls::canRunOn(const PlatformBackends& p)
{
    return p.callApps && p.appAudio && p.contacts && p.systemInfo && p.accessibility && p.workspace;
}

Calls::Calls(PlatformBackends& platform, ActivityManager& manager, IslandVisibility& visibility, std::shared_ptr<Scheduler> scheduler)
    : m_platform(platform), m_manager(manager), m_scheduler(std::move(scheduler))
{
    m_audio = std::make_unique<CallAudio>(*platform.appAudio, *platform.callApps);
    m_monitor = std::make_unique<CallAudioMonitor>(*platform.appAudio, *platform.callApps);
    m_photos = std::make_unique<ContactPhotos>(*platform.contacts, *platform.systemInfo);
    m_controller = std::make_unique<CallActivityController>(manager, m_scheduler, *m_audio, visibility);

    CallActivityController& c = *m_controller;
    Accessibility& ax = *platform.accessibility;
    c.performAXAction = [&ax](const AXElement& element, const QString& action) { return ax.performAction(element, action); };
    Workspace& workspace = *platform.workspace;
    c.openApplication = [&workspace](const QString& id) {
        if (workspace.hasApplication(id))
            workspace.openApplication(id);
    };
}

Calls::~Calls() = default;

void Calls::requestContactsLater()
{
    m_contactsRequest = m_scheduler->schedule(10.0, [this] {
        if (Defaults::standard().read(Pref::onboardingDone)
            && m_platform.systemInfo->contactsAuthorization() == ContactsAuthorization::notDetermined)
            m_photos->requestAccess();
    });
}

void Calls::warmUpTextRecognitionLater()
{
    m_warmUp = m_scheduler->schedule(15.0, [this] {
        const std::shared_ptr<TextRecognizer> recognizer = m_platform.textRecognizer;
        if (!recognizer || !m_platform.systemInfo->screenCaptureAllowed()
            || m_textRecognitionReady || m_warmingUp)
            return;
        m_warmingUp = true;
        m_recognition.async([this, recognizer] {
            const double seconds = CallAlertText::warmUp(*recognizer);
            QMetaObject::invokeMethod(&m_mainThread, [this, seconds] {
                m_warmingUp = false;
                m_textRecognitionReady = true;
                Trace::callTextRecognitionReady(seconds);
            }, Qt::QueuedConnection);
        });
    });
}

void Calls::wire(NotificationCapture& notifications)
{
    NotificationActivityController* notes = notifications.controller();
    if (!notes)
        return;
    CallActivityController& calls = *m_controller;
    const CallApps& apps = *m_platform.callApps;
    NotificationBannerReader& reader = notes->reader();
    reader.isCallApp = [&apps](const std::optional<QString>& name) { return name && apps.isCallAppName(*name); };

    notes->onCall = [&calls](const std::optional<CallBanner>& banner) { calls.callBannerChanged(banner); };
    notes->onMissedCall = [&calls](const QString& caller) { return calls.missedCallNoticed(caller); };
    calls.onRinging = [weakReader = QPointer<NotificationBannerReader>(&reader)](bool on) {
        if (weakReader)
            weakReader->watchCalls(on);
    };
    calls.watchCallAudio(*m_monitor);
    notes->onCallSpotted = [&calls] { calls.callSpotted(); };

    if (NotificationActions* actions = notifications.actions())
        calls.sendMessage = actions->sendMessagesReply;
}

void Calls::registerViews(IslandViews& views, AnimationEngine* engine)
{
    CallUI::Environment env;
    env.scheduler = m_scheduler.get();
    env.clock = [manager = &m_manager] { return manager->now(); };
    env.engine = engine;
    env.photos = m_photos.get();
    views.merge(CallViews::viewSet(env));
}

} // namespace vesk
