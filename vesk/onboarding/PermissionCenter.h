#pragma once

#include "vesk/core/CapabilityState.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/onboarding/PermissionKind.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vesk {

class AppleEvents;
class Permissions;
class PrivacySettings;

// The state of the four permissions for the tour and the settings window: probes them, asks for
// one when the user presses a button, and for the two that only the desktop's settings grant,
// guides the user there with the helper card and a one-second poll until the switch is on.
// Main thread only. The composition root makes one and hands it to whoever shows permissions.
class PermissionCenter final : public QObject {
    Q_OBJECT
public:
    using StatusMap = std::map<PermissionKind, PermissionStatus>;
    static constexpr double pollInterval = 1.0;
    static constexpr double messagesRecheck = 1.0;

    struct Hooks {
        std::function<void(PermissionKind)> showHelper; // the card beside the settings window
        std::function<void()> hideHelper;
        std::function<void()> activateApp; // brings this application to the front
        std::function<void()> relaunch;    // starts a new copy of the application, then quits this one
    };

    PermissionCenter(Permissions& permissions, PrivacySettings& settings, AppleEvents* appleEvents,
                     std::shared_ptr<Scheduler> scheduler, Hooks hooks, QObject* parent = nullptr);
    ~PermissionCenter() override;

    Published<StatusMap> status;
    Published<std::optional<PermissionKind>> guiding;

    // Probes all four (Messages through an asynchronous Automation query) and publishes changes;
    // ends a guidance whose permission is now granted.
    void refresh();
    void request(PermissionKind kind);
    void stopGuiding();
    // A new copy of the application in place of this one (a permission that takes effect only in
    // a new process).
    void relaunch();
    // Whether the desktop asks for this permission at all (Messages: whether Automation can work).
    bool gated(PermissionKind kind) const;
    // Why Messages can't be automated here; empty when it can.
    QString messagesUnavailableReason() const;
    // Why what `kind` allows can't work here, whatever the desktop grants; empty when it can.
    QString unavailableReason(PermissionKind kind) const;
    // Nothing can be recorded on this desktop, for `reason` (empty: recordings can start).
    void setScreenRecordingUnavailable(const QString& reason) { m_screenRecordingUnavailable = reason; }

    // The desktop's page for `permission`; for Automation, the Automation question first.
    void openPrivacySettings(const Permission& permission);
    void requestAutomation(const QString& bundleID);
    void openPrivacyPane(const QString& anchor);

    bool pollRunning() const { return m_poll.isPending(); }

private:
    void guide(PermissionKind kind);
    void armPoll();
    void probeMessages();
    static PermissionStatus fromAutomation(int status);

    Permissions& m_permissions;
    PrivacySettings& m_settings;
    QPointer<AppleEvents> m_appleEvents;
    std::shared_ptr<Scheduler> m_scheduler;
    Hooks m_hooks;
    bool m_settingsWasOpen = true;
    ScheduledWork m_poll;
    ScheduledWork m_messagesRecheck;
    QString m_screenRecordingUnavailable;
};

} // namespace vesk
