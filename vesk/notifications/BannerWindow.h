#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/notifications/MonotonicClock.h"
#include "vesk/notifications/NotificationCenterFlags.h"
#include "vesk/platform/Accessibility.h"

#include <QPointF>

#include <limits>
#include <memory>
#include <optional>

namespace vesk {

class BannerParser;
class Screens;

// Keeps Notification Center's banner window out of sight while the island takes banners over
// ("notifications.onlyInVesk"), and puts it back. Hiding moves the window to x -8000 after
// remembering where it stood; an unreadable call alert parks it at the screens' right edge instead,
// still on a display so it can be captured and read. The window is found anew at every step.
// Main thread only.
class BannerWindow final {
public:
    BannerWindow(Accessibility& ax, const Screens& screens, BannerParser& parser, NotificationCenterFlags& flags,
                 std::shared_ptr<Scheduler> scheduler, Clock clock, MonotonicClock monotonic);

    // Hides, parks or restores the window as the setting and the window's content require.
    void guardBannerWindow(const QString& reason);
    // Re-hides the window every 50 ms for the next 8 s if the system moves it back.
    void startWindowGuard();
    bool windowGuardRunning() const { return m_windowGuard.isPending(); }
    // At quit: puts a hidden or parked window back.
    void restoreBannerWindow();
    // Clicks `element` at its top-left plus (dx, dy) with `click`, bringing the window on screen for
    // the click if needed; `done` tells whether the click was delivered (never outside the element).
    void clickInBannerWindow(const AXElement& element, double dx, double dy, std::function<bool(QPointF)> click,
                             std::function<void(bool)> done);
    // Waits up to `seconds` for the window to appear and hides it; `done` tells whether it did.
    void hideBannerWindowWhenShown(double seconds, std::function<void(bool)> done);
    // "x <whole number>" or "none".
    QString bannerWindowXText() const;

    // The reader's observer; the window's own notifications are registered with it.
    void setObserver(std::shared_ptr<AXObserver> observer);
    // The guard stops once the reader no longer runs.
    void setReaderRunning(std::function<bool()> running) { m_readerRunning = std::move(running); }

    std::optional<QPointF> savedBannerPosition() const { return m_savedBannerPosition; }
    bool bannerWindowHeld() const { return m_bannerWindowHeld; }

private:
    enum class Place { hidden, parked, onScreen };
    Place placeOf(double x) const;
    void parkCallAlert(const AXElement& window, const AXElement& alert, double x, double y);
    void watchBannerWindow(const AXElement& window);
    void windowGuardTick();
    void hide(const AXElement& window, double y);
    void restore(const AXElement& window);
    // The position when it can be read; an unreadable one must not replace the saved position.
    std::optional<QPointF> readablePosition(const AXElement& window) const;

    Accessibility& m_ax;
    const Screens& m_screens;
    BannerParser& m_parser;
    NotificationCenterFlags& m_flags;
    std::shared_ptr<Scheduler> m_scheduler;
    Clock m_clock;
    MonotonicClock m_monotonic;
    std::function<bool()> m_readerRunning;

    std::optional<QPointF> m_savedBannerPosition;
    std::optional<QDateTime> m_lastBannerHideAt;
    std::optional<QDateTime> m_callAlertParkedAt;
    bool m_bannerWindowHeld = false;

    std::shared_ptr<AXObserver> m_observer;
    std::optional<AXElement> m_watchedWindow;
    double m_guardUntil = -std::numeric_limits<double>::infinity();
    ScheduledWork m_windowGuard;
    ScheduledWork m_clickStep;
    ScheduledWork m_hideWait;
};

} // namespace vesk
