#pragma once

#include "vesk/platform/WindowList.h"

namespace vesk {

// Windows described by a test: the list front to back, the active window, application and
// desktop switches, and a record of every activation asked for.
class SimWindowList final : public WindowList {
    Q_OBJECT
public:
    explicit SimWindowList(qint64 ownPid = 1000, QObject* parent = nullptr);

    bool isAvailable() const override { return true; }
    QString unavailableReason() const override { return {}; }
    qint64 ownProcessId() const override { return m_ownPid; }
    std::optional<RunningApplication> frontmostApplication() const override { return m_frontmost; }
    std::vector<WindowInfo> windows() const override { return m_windows; }
    bool isRunning(const RunningApplication& application) const override;
    bool activate(const RunningApplication& application) override;

    // Replaces the windows (front to back); an application runs while one of its windows is listed.
    void setWindows(std::vector<WindowInfo> windows) { m_windows = std::move(windows); }
    // Makes the application frontmost (none: no active window) and announces a switch to another
    // application, as the real backend does.
    void setFrontmost(std::optional<RunningApplication> application);
    void switchDesktop() { emit activeDesktopChanged(); }

    // Every application `activate` was asked for and found running, in order.
    const std::vector<RunningApplication>& activations() const { return m_activations; }

private:
    qint64 m_ownPid;
    std::optional<RunningApplication> m_frontmost;
    std::optional<RunningApplication> m_lastAnnounced;
    std::vector<WindowInfo> m_windows;
    std::vector<RunningApplication> m_activations;
};

} // namespace vesk
