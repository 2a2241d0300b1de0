#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/shell/NotchGeometryService.h"
#include "vesk/platform/ScrollPhases.h"

#include <QObject>

class QMouseEvent;
class QWindow;

namespace vesk {

class GlobalInput;
class NotchWindowController;

// The island's monitors of events sent to this application's own windows: every mouse down (a
// click on the panel or in another window of ours), wheel events, which get their gesture phases
// here, and Escape. Installed on the application, it sees each event once, at its window, before
// the window's widgets do. Main thread only.
class NotchEventMonitors final : public QObject {
    Q_OBJECT
public:
    NotchEventMonitors(NotchWindowController& controller, GlobalInput* input, Scheduler& scheduler);
    ~NotchEventMonitors() override;

    // Mouse downs in other applications (from `input`) or in this one, for the geometry service.
    static NotchGeometryService::MouseDownMonitorInstaller mouseDownMonitorInstaller(GlobalInput* input);

    // One of this application's windows by its number: its class name and size; none when it is
    // gone. A popup window (menu, popover) reports a class name containing "Popover".
    static std::optional<Trace::WindowDescription> ownWindow(quint64 windowNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notePanelPointer(const QWindow& window, const QMouseEvent& event);

    NotchWindowController& m_controller;
    GlobalInput* m_input;
    Scheduler& m_scheduler;
    ScrollPhases m_phases;
    ScheduledWork m_gestureEnd;
};

} // namespace vesk
