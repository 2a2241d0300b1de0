#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// A running application as the window system knows it: its process and the window through which
// it was seen active. The process identifier is 0 when the window does not tell it.
struct RunningApplication {
    qint64 pid = 0;
    quint64 window = 0;

    bool operator==(const RunningApplication&) const = default;

    // Whether two sightings are the same application: the same process, or, when the window
    // does not tell its process, the same window.
    bool isSameApplication(const RunningApplication& other) const
    {
        return pid != 0 ? pid == other.pid : other.pid == 0 && window == other.window;
    }
};

// One window on screen. The frame includes the window manager's decorations and is in the
// island's coordinates (origin at the bottom-left corner of the primary screen, y up).
struct WindowInfo {
    quint64 id = 0;
    qint64 pid = 0; // 0 when the window does not tell it
    int layer = 0; // 0 for ordinary application windows; greater for docks, panels, utilities, ...
    QRectF frame;
    bool fullScreen = false; // the window asked to cover its screen

    bool operator==(const WindowInfo&) const = default;
};

// The applications' windows: which application is frontmost, the windows on screen, activating a
// window, and announcements of application and desktop switches (on the main thread).
class WindowList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowList() override = default;

    virtual bool isAvailable() const = 0;
    virtual QString unavailableReason() const = 0;

    // This application's own process ("this application" when comparing with others).
    virtual qint64 ownProcessId() const = 0;
    // The application of the active window; none when no window is active.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // The windows on screen (on the current desktop, not minimised), front to back; desktop
    // backgrounds are left out.
    virtual std::vector<WindowInfo> windows() const = 0;
    // Whether the application's window still exists and still belongs to the same process.
    virtual bool isRunning(const RunningApplication& application) const = 0;
    // Asks the window manager to activate the application's window; false (and nothing asked)
    // when it no longer runs.
    virtual bool activate(const RunningApplication& application) = 0;

signals:
    // Another application became active (a switch between windows of one application is not
    // announced, and neither is a switch to no window at all).
    void applicationActivated(vesk::RunningApplication application);
    // The user switched to another desktop (workspace).
    void activeDesktopChanged();
};

} // namespace vesk
