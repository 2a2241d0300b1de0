#pragma once

#include "vesk/platform/WindowList.h"
#include "vesk/platform/linux/XcbConnection.h"

namespace vesk {

// The windows of an EWMH window manager, on the backend's own X connection: the active window
// (_NET_ACTIVE_WINDOW) and its process (_NET_WM_PID), the managed windows in stacking order
// (_NET_CLIENT_LIST_STACKING, bottom to top) with their frames (_NET_FRAME_EXTENTS), states
// (_NET_WM_STATE: full screen, hidden), types (_NET_WM_WINDOW_TYPE) and desktops. Application and
// desktop switches come from PropertyNotify on the root window; activation is a _NET_ACTIVE_WINDOW
// client message. A window that vanishes in the middle of a query is simply left out.
class X11WindowList final : public WindowList {
    Q_OBJECT
public:
    explicit X11WindowList(QObject* parent = nullptr);

    bool isAvailable() const override { return m_x.isConnected(); }
    QString unavailableReason() const override { return m_x.unavailableReason(); }
    qint64 ownProcessId() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::vector<WindowInfo> windows() const override;
    bool isRunning(const RunningApplication& application) const override;
    bool activate(const RunningApplication& application) override;

private:
    void handle(const xcb_generic_event_t& event);
    void activeWindowChanged();
    qint64 pidOf(quint32 window) const;

    mutable XcbConnection m_x; // mutable: queries cache atoms and re-arm event dispatch
    std::optional<RunningApplication> m_lastActivated;
};

} // namespace vesk
