#pragma once

#include "vesk/core/Scheduler.h"

#include <memory>

namespace vesk {

class ActivityManager;
class AnimationEngine;
class CallActivityController;
class CallAlertText;
class FaceTimeCallControl;
class CallAudio;
class CallAudioMonitor;
class ContactPhotos;
class IslandViews;
class IslandVisibility;
class NotificationCapture;
struct PlatformBackends;

// Calls as the application runs them: the call audio of the call applications and its monitor, the
// call controller (registered for call activities), the callers' photos, and the links to
// notification capture, which reads the call alerts. The launch calls each step at its place; all
// of it lives for the whole run and goes before notification capture.
class Calls final {
public:
    // The platform (which outlives this) has to bring every port listed by `canRunOn`.
    Calls(PlatformBackends& platform, ActivityManager& manager, IslandVisibility& visibility, std::shared_ptr<Scheduler> scheduler);
    ~Calls();
    Calls(const Calls&) = delete;
    Calls& operator=(const Calls&) = delete;

    static bool canRunOn(const PlatformBackends& platform);

    // When the tour was done before this launch: 10 s from now, while the answer is still open,
    // asks for the contacts the callers' photos come from. A tour finished later does not count.
    void requestContactsLater();
    // 15 s from now, when screen capture is allowed, loads the text recognition that reads call
    // alerts' pictures, off the main thread, so the first call does not wait for it.
    void warmUpTextRecognitionLater();
    bool textRecognitionReady() const;
    // Call alerts, missed-call notices and early sightings from notification capture reach the
    // controller; its ringing runs the reader's call watch; the call audio is watched from here on.
    void wire(NotificationCapture& notifications);
    // The call kind's island views.
    void registerViews(IslandViews& views, AnimationEngine* engine);

    CallActivityController& controller() { return *m_controller; }
    ContactPhotos& photos() { return *m_photos; }

private:
    PlatformBackends& m_platform;
    ActivityManager& m_manager;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<CallAudio> m_audio;
    std::unique_ptr<CallAudioMonitor> m_monitor;
    std::unique_ptr<ContactPhotos> m_photos;
    // What the controller's actions drive: declared before it, so they outlive it.
    std::unique_ptr<CallAlertText> m_alertText;
    std::unique_ptr<FaceTimeCallControl> m_faceTime;
    std::unique_ptr<CallActivityController> m_controller;
    ScheduledWork m_contactsRequest;
    ScheduledWork m_warmUp;
    bool m_warmingUp = false;
};

} // namespace vesk
