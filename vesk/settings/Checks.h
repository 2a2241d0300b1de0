#pragma once

#include "vesk/platform/AutomationPermissions.h"
#include "vesk/platform/Permissions.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace vesk {

class AppleEvents;

// What the Status pane probes: permissions, Automation answers and what is installed. Nothing here
// asks the user.
struct Checks {
    enum class Intelligence { available, off, unsupported, notReady };

    bool accessibility = false;
    bool screenRecording = false;
    Permissions::ContactsAccess contacts = Permissions::ContactsAccess::notDetermined;
    AutomationStatus messages = AutomationStatus::notRunning;
    AutomationStatus music = AutomationStatus::notRunning;
    AutomationStatus spotify = AutomationStatus::notRunning;
    bool spotifyInstalled = false;
    // Why scripting other applications cannot work on this system at all; empty when it can.
    QString automationUnavailable;
    Intelligence intelligence = Intelligence::unsupported;

    bool operator==(const Checks&) const = default;

    // The synchronous part; the three Automation fields stay notRunning. No on-device language
    // model exists here, so intelligence is unsupported.
    static Checks probe(const Permissions& permissions, const std::function<bool()>& spotifyInstalled);
};

// Refreshes the checks: the probe, then the Automation status of Messages, Music and Spotify, one
// after another through AppleEvents. Refreshes may overlap (showing the pane, the application
// becoming active); only the newest one stores its answer, and nothing is stored once the owner of
// `store` (the context) is gone.
class ChecksRefresher final {
public:
    ChecksRefresher(const Permissions& permissions, AppleEvents* appleEvents, std::function<bool()> spotifyInstalled);

    void refresh(QObject* context, std::function<void(const Checks&)> store);
    quint64 generation() const { return *m_generation; }

private:
    const Permissions& m_permissions;
    QPointer<AppleEvents> m_appleEvents;
    std::function<bool()> m_spotifyInstalled;
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
};

} // namespace vesk
