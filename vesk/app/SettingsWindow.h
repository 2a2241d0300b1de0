#pragma once

#include "vesk/settings/SettingsPane.h"
#include "vesk/settings/SettingsRouter.h"
#include "vesk/settings/SettingsServices.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vesk {

class AppleEvents;
class BrowserVideoProvider;
class CapabilityRegistry;
class MediaKeyTap;
class NotificationActivityController;
class PermissionCenter;
class PermissionHelper;
struct PlatformBackends;
class Scheduler;
class SettingsView;
class SystemNowPlayingProvider;

// The settings window and the permission center behind it, as the launch assembles them: the
// center exists from launch on (it probes again whenever the application becomes active); the
// window is made on the first open and kept, hidden when closed. Switches of subsystems that don't
// run on this platform are stand-ins backed by their keys.
class SettingsWindow final : public QObject {
    Q_OBJECT
public:
    struct Setup {
        PlatformBackends* platform = nullptr;
        QStringList launchArguments; // this copy's command line, kept by a relaunch
        CapabilityRegistry* registry = nullptr;
        std::shared_ptr<Scheduler> scheduler;
        NotificationActivityController* notifications = nullptr; // null: a stand-in on the key
        MediaKeyTap* mediaKeys = nullptr;                         // null: a stand-in on the key
        SystemNowPlayingProvider* nowPlaying = nullptr;           // null: none exists
        std::vector<std::shared_ptr<BrowserVideoProvider>> videoSources; // one per installed browser
        std::function<void()> reportProblem;
        std::function<QString()> shortcutRefusal; // why the island's shortcut does nothing, if it doesn't
    };

    explicit SettingsWindow(Setup setup, QObject* parent = nullptr);
    ~SettingsWindow() override;

    SettingsRouter& router() { return m_router; }
    PermissionCenter* permissionCenter() const { return m_center.get(); }
    PermissionHelper* permissionHelper() const { return m_helper.get(); }
    const SettingsServices& services() const { return m_services; }
    // Sets the pane, then shows the window (made on first use) in front.
    void open(SettingsPane pane);
    // Shows the window on the pane the router holds.
    void open();
    SettingsView* view() const { return m_view.get(); }
    // Where a pane's view comes from; the guide panes register here.
    void setPaneFactory(SettingsPane pane, std::function<QWidget*()> factory);

private:
    void makeView();

    Setup m_setup;
    SettingsRouter m_router;
    std::unique_ptr<AppleEvents> m_appleEvents;
    std::unique_ptr<PermissionHelper> m_helper; // the center's card: outlives the center
    std::unique_ptr<PermissionCenter> m_center;
    SettingsServices m_services;
    std::unique_ptr<SettingsView> m_view;
    std::map<SettingsPane, std::function<QWidget*()>> m_extraFactories;
};

} // namespace vesk
