/*
 * Keeps one published map of permission states and runs the requests that can change it. refresh
 * rebuilds the map from synchronous checks, while the Messages entry is corrected later by an
 * asynchronous answer. For accessibility and screen recording, request starts a guidance: the
 * settings page opens, the helper is shown and a poll calls refresh until the permission is
 * granted or stopGuiding is called. Callbacks that may outlive this object hold a QPointer to it
 * and check that before use.
 */
#include "vesk/onboarding/PermissionCenter.h"

#include "vesk/core/AppleEvents.h"
#include "vesk/onboarding/OnboardingTrace.h"
#include "vesk/platform/Permissions.h"
#include "vesk/platform/PrivacySettings.h"

namespace vesk {

PermissionCenter::PermissionCenter(Permissions& permissions, PrivacySettings& settings, AppleEvents* appleEvents,
                                   std::shared_ptr<Scheduler> scheduler, Hooks hooks, QObject* parent)
    : QObject(parent), m_permissions(permissions), m_settings(settings), m_appleEvents(appleEvents),
      m_scheduler(std::move(scheduler)), m_hooks(std::move(hooks))
{
    // Fills all four entries during construction. Messages starts as whenUsed until its query
    // answers.
    refresh();
}

PermissionCenter::~PermissionCenter() = default;

PermissionStatus PermissionCenter::fromAutomation(int raw)
{
    // The int is cast back to AutomationStatus; a value matching no case ends as whenUsed below,
    // the same as a target that is not running, because neither tells what the user decided.
    switch (AutomationStatus(raw)) {
    case AutomationStatus::granted: return PermissionStatus::granted;
    case AutomationStatus::notDetermined: return PermissionStatus::notYet;
    case AutomationStatus::denied: return PermissionStatus::denied;
    case AutomationStatus::notRunning: return PermissionStatus::whenUsed;
    }
    return PermissionStatus::whenUsed;
}

bool PermissionCenter::gated(PermissionKind kind) const
{
    switch (kind) {
    case PermissionKind::accessibility: return m_permissions.gates(Permissions::Kind::accessibility);
    case PermissionKind::screenRecording: return m_permissions.gates(Permissions::Kind::screenCapture);
    case PermissionKind::contacts: return m_permissions.gates(Permissions::Kind::contacts);
    case PermissionKind::messages: return true;
    }
    return true;
}

QString PermissionCenter::messagesUnavailableReason() const
{
    return m_appleEvents ? m_appleEvents->unavailableReason() : QString();
}

QString PermissionCenter::unavailableReason(PermissionKind kind) const
{
    switch (kind) {
    case PermissionKind::messages: return messagesUnavailableReason();
    case PermissionKind::screenRecording: return m_screenRecordingUnavailable;
    case PermissionKind::accessibility:
    case PermissionKind::contacts: return {};
    }
    return {};
}

void PermissionCenter::refresh()
{
    StatusMap next;
    next[PermissionKind::accessibility] =
        m_permissions.accessibilityTrusted() ? PermissionStatus::granted : PermissionStatus::notYet;
    next[PermissionKind::screenRecording] =
        m_permissions.screenCaptureAllowed() ? PermissionStatus::granted : PermissionStatus::notYet;
    switch (m_permissions.contactsAccess()) {
    case Permissions::ContactsAccess::authorized:
    // Limited access counts as granted, so a user who shared only some contacts is not asked
    // again.
    case Permissions::ContactsAccess::limited: next[PermissionKind::contacts] = PermissionStatus::granted; break;
    case Permissions::ContactsAccess::notDetermined: next[PermissionKind::contacts] = PermissionStatus::notYet; break;
    case Permissions::ContactsAccess::restricted:
    case Permissions::ContactsAccess::denied: next[PermissionKind::contacts] = PermissionStatus::denied; break;
    }
    // The last Messages answer is carried over because the new one arrives later. Starting from
    // whenUsed each time would make the entry flicker on every poll.
    const auto messages = status.value().find(PermissionKind::messages);
    next[PermissionKind::messages] = messages != status.value().end() ? messages->second : PermissionStatus::whenUsed;
    // Published only on a difference, so the poll does not notify observers every second for
    // nothing.
    status.setIfChanged(next);
    probeMessages();
    // Comes after the new status is stored, since stopGuiding reads that map to trace the result
    // and to decide whether to close the settings.
    if (const auto kind = guiding.value()) {
        const auto entry = status.value().find(*kind);
        if (entry != status.value().end() && entry->second == PermissionStatus::granted)
            stopGuiding();
    }
}

void PermissionCenter::probeMessages()
{
    if (!m_appleEvents)
        return;
    QPointer<PermissionCenter> self(this);
    m_appleEvents->status(QStringLiteral("com.apple.MobileSMS"), false, this, [self](AutomationStatus answer) {
        if (!self)
            return;
        const PermissionStatus mapped = fromAutomation(int(answer));
        // An unchanged answer ends here, so repeated probes stay silent.
        const auto entry = self->status.value().find(PermissionKind::messages);
        if (entry != self->status.value().end() && entry->second == mapped)
            return;
        // Copied when the answer arrives, not when the query was sent, so changes made to the
        // other entries in between are kept.
        StatusMap next = self->status.value();
        next[PermissionKind::messages] = mapped;
        self->status.set(next);
    });
}

// Takes a different route per kind. Accessibility and screen recording that are already granted
// only refresh the map; otherwise a guidance starts. Contacts and Messages are asked for without
// guidance or helper.
void PermissionCenter::request(PermissionKind kind)
{
    Trace::permissionAllow(kind);
    switch (kind) {
    case PermissionKind::accessibility:
        if (m_permissions.accessibilityTrusted()) {
            refresh();
            return;
        }
        // Guidance starts before the system request, so whether the settings were open is recorded
        // before this request can have opened them.
        guide(kind);
        m_permissions.requestAccessibility();
        return;
    case PermissionKind::screenRecording:
        if (m_permissions.screenCaptureAllowed()) {
            refresh();
            return;
        }
        guide(kind);
        m_permissions.requestScreenCapture();
        return;
    case PermissionKind::contacts: {
        const auto entry = status.value().find(PermissionKind::contacts);
        // The system does not show its contacts prompt again after a refusal, so the only way
        // forward is the settings page. The decision uses the last published status, not a new
        // check.
        if (entry != status.value().end() && entry->second == PermissionStatus::denied) {
            openPrivacyPane(QStringLiteral("Privacy_Contacts"));
            return;
        }
        QPointer<PermissionCenter> self(this);
        m_permissions.requestContacts([self] {
            // The refresh is queued to this object's thread rather than run inside the callback.
            // The pointer is tested a second time because the object may be destroyed while the
            // call waits in the queue.
            if (self)
                QMetaObject::invokeMethod(self, [self] { if (self) self->refresh(); }, Qt::QueuedConnection);
        });
        return;
    }
    case PermissionKind::messages:
        requestAutomation(QStringLiteral("com.apple.MobileSMS"));
        // requestAutomation does not update the status map from its own answer, so a refresh one
        // second later probes Messages again.
        m_messagesRecheck = m_scheduler->schedule(messagesRecheck, [this] { refresh(); });
        return;
    }
}

void PermissionCenter::guide(PermissionKind kind)
{
    // A switch between kinds keeps the first answer: System Settings we launched for the first
    // kind still counts as launched by us.
    const bool alreadyGuiding = guiding.value().has_value();
    guiding.set(kind);
    // Read before the page is opened below; afterwards the settings would be running in either
    // case and stopGuiding could not tell who started them.
    if (!alreadyGuiding)
        m_settingsWasOpen = m_settings.isRunning();
    openPrivacySettings(kind == PermissionKind::accessibility ? Permission::accessibility() : Permission::screenRecording());
    if (m_hooks.showHelper)
        m_hooks.showHelper(kind);
    armPoll();
}

void PermissionCenter::armPoll()
{
    // Each schedule call covers one tick, so the callback arms the next itself. It must do so
    // before refresh: refresh may call stopGuiding, which cancels m_poll, and arming afterwards
    // would keep polling with no guidance left.
    m_poll = m_scheduler->schedule(pollInterval, [this] {
        armPoll();
        refresh();
    });
}

// May be called with no guidance running: nothing is traced or closed then, but the helper is
// still hidden and the poll cancelled. The onboarding tour relies on this by calling it at every
// step.
void PermissionCenter::stopGuiding()
{
    const auto kind = guiding.value();
    if (kind)
        Trace::permissionChanged(*kind, status.value());
    if (kind) {
        const auto entry = status.value().find(*kind);
        const bool granted = entry != status.value().end() && entry->second == PermissionStatus::granted;
        // The settings are closed only if the permission was granted, they were not open before
        // the guidance and they still run. A user who gives up, or who had them open already,
        // keeps the window.
        if (granted && !m_settingsWasOpen && m_settings.isRunning()) {
            m_settings.terminate();
            if (m_hooks.activateApp)
                m_hooks.activateApp();
        }
    }
    // Back to the value that closes nothing, until the next guidance records the real state.
    m_settingsWasOpen = true;
    if (m_hooks.hideHelper)
        m_hooks.hideHelper();
    guiding.set(std::nullopt);
    m_poll.cancel();
}

void PermissionCenter::relaunch()
{
    if (m_hooks.relaunch)
        m_hooks.relaunch();
}

void PermissionCenter::openPrivacySettings(const Permission& permission)
{
    switch (permission.kind()) {
    case Permission::Case::accessibility: openPrivacyPane(QStringLiteral("Privacy_Accessibility")); return;
    case Permission::Case::inputMonitoring: openPrivacyPane(QStringLiteral("Privacy_ListenEvent")); return;
    case Permission::Case::screenRecording: openPrivacyPane(QStringLiteral("Privacy_ScreenCapture")); return;
    case Permission::Case::calendars: openPrivacyPane(QStringLiteral("Privacy_Calendars")); return;
    case Permission::Case::contacts: openPrivacyPane(QStringLiteral("Privacy_Contacts")); return;
    case Permission::Case::pasteAccess: openPrivacyPane(QStringLiteral("Privacy_Pasteboard")); return;
    case Permission::Case::fullDiskAccess: openPrivacyPane(QStringLiteral("Privacy_AllFiles")); return;
    case Permission::Case::folder: openPrivacyPane(QStringLiteral("Privacy_FilesAndFolders")); return;
    // The only case that asks instead of opening a page directly. A missing bundle ID becomes an
    // empty string, which requestAutomation ignores.
    case Permission::Case::automation: requestAutomation(permission.bundleID().value_or(QString())); return;
    }
}

void PermissionCenter::requestAutomation(const QString& bundleID)
{
    if (!m_appleEvents || bundleID.isEmpty())
        return;
    QPointer<PermissionCenter> self(this);
    // The answer arrives on the main thread (the context's), so the page opens from there.
    m_appleEvents->status(bundleID, true, this, [self](AutomationStatus answer) {
        // Only a refusal opens the page; with any other answer there is no switch the user would
        // need to change.
        if (self && answer == AutomationStatus::denied)
            self->openPrivacyPane(QStringLiteral("Privacy_Automation"));
    });
}

void PermissionCenter::openPrivacyPane(const QString& anchor) { m_settings.openPage(anchor); }

} // namespace vesk
