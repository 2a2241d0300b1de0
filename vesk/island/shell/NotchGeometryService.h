#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif
#include "vesk/island/model/NotchGeometry.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class Defaults;
class SessionEvents;

// Decides which screen shows the island and keeps its geometry current: when screens change, after
// wake, when the display settings change and when the user moves the island by clicking another
// screen. Main thread only.
class NotchGeometryService final : public QObject {
    Q_OBJECT
public:
    enum class ScreenPolicy { pointer, builtInNotch, mainDisplay, external };
    enum class Activation { clickIsland, clickScreen, never };
    enum class MonitorScope { global, local };

    // Installs a mouse-down monitor (left, right and other buttons) that calls its handler on the
    // main thread for clicks in other applications (global) or in this one (local, the click goes
    // on to its target unchanged). Destroying the returned token removes the monitor; a null token
    // means the system refused it.
    using MouseDownMonitorInstaller =
        std::function<std::shared_ptr<void>(MonitorScope scope, std::function<void()> handler)>;

    // Reads the settings, computes the first geometry and starts observing the screens, the
    // settings and (when given) wake. Installs no monitor until the first refresh().
    explicit NotchGeometryService(Screens& screens, MouseDownMonitorInstaller installMonitor = {},
                                  SessionEvents* session = nullptr, QObject* parent = nullptr);
    ~NotchGeometryService() override;

    // Published only when it differs from the current value.
    Published<NotchGeometry> geometry;

    ScreenPolicy policy() const { return m_policy; }
    Activation activation() const { return m_activation; }
    bool island() const { return m_island; }
    std::optional<quint32> movedTo() const { return m_movedTo; }
    void setMovedTo(std::optional<quint32> display) { m_movedTo = display; }
    std::size_t clickMonitorCount() const { return m_clickMonitors.size(); }

    // Recomputes and publishes the geometry, forgets a stale moved-to display and installs or
    // removes the click monitors. Also the reaction to an active-desktop change.
    void refresh();

    std::optional<ScreenInfo> screenFor(ScreenPolicy policy, const QPointF& point) const;

    // The settings in force (the settings window shows them too).
    static ScreenPolicy storedPolicy();
    static Activation storedActivation();

    void defaultsChanged();
    void screenClicked();

private:
    Screens& m_screens;
    MouseDownMonitorInstaller m_installMonitor;
    std::vector<std::shared_ptr<void>> m_clickMonitors;
    bool m_island = true;
    ScreenPolicy m_policy = ScreenPolicy::builtInNotch;
    Activation m_activation = Activation::clickIsland;
    std::optional<quint32> m_movedTo;
    std::vector<QMetaObject::Connection> m_observers;
};

QString toString(NotchGeometryService::ScreenPolicy policy);
QString toString(NotchGeometryService::Activation activation);
std::optional<NotchGeometryService::ScreenPolicy> screenPolicyFromString(const QString& text);

} // namespace vesk
