/*
 * Keeps Notification Center's banner window out of sight while notifications belong only in Vesk,
 * and puts it back otherwise. The window is hidden far to the left, or parked at the screens'
 * right edge for a call alert. The guard decides between these on request and from a short-lived
 * timer that catches a window coming back. Clicks bring the window on screen for a moment and hold
 * off the guard meanwhile. The last position read on screen is saved before hiding, and restoring
 * depends on it.
 */
#include "vesk/notifications/BannerWindow.h"

#include "vesk/core/Trace.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/BannerParser.h"
#include "vesk/notifications/NotificationTrace.h"

namespace vesk {

namespace {
const QString kPosition = QStringLiteral("AXPosition");
// Must stay at or below the -4000 limit that placeOf tests, or a hidden window would read as on
// screen and be hidden over and over.
constexpr double kHiddenX = -8000;
// As a guard deadline this has always passed, so the next tick stops, while a later start still
// wins the std::max and sets a new deadline.
constexpr double kDistantPast = -std::numeric_limits<double>::infinity();
} // namespace

BannerWindow::BannerWindow(Accessibility& ax, const Screens& screens, BannerParser& parser, NotificationCenterFlags& flags,
                           std::shared_ptr<Scheduler> scheduler, Clock clock, MonotonicClock monotonic)
    : m_ax(ax)
    , m_screens(screens)
    , m_parser(parser)
    , m_flags(flags)
    , m_scheduler(std::move(scheduler))
    , m_clock(std::move(clock))
    , m_monotonic(std::move(monotonic))
{
}

// With a right edge of 1440, x -8000 is hidden, 1439 is parked and 1438 is on screen.
BannerWindow::Place BannerWindow::placeOf(double x) const
{
    const double edge = screensRightEdge(m_screens);
    if (x <= -4000)
        return Place::hidden;
    if (x >= edge - 1)
        return Place::parked;
    return Place::onScreen;
}

// Keeps an unreadable position apart from a real (0, 0), so that only a position actually read is
// saved for restoring.
std::optional<QPointF> BannerWindow::readablePosition(const AXElement& window) const
{
    const auto r = m_ax.copyAttribute(window, kPosition);
    if (r.ok())
        if (const auto* p = std::get_if<QPointF>(&*r.value))
            return *p;
    return std::nullopt;
}

void BannerWindow::hide(const AXElement& window, double y)
{
    m_ax.setAttribute(window, kPosition, QPointF(kHiddenX, y));
}

void BannerWindow::restore(const AXElement& window)
{
    m_ax.setAttribute(window, kPosition, m_savedBannerPosition.value_or(QPointF(0, 0)));
}

void BannerWindow::guardBannerWindow(const QString& reason)
{
    if (m_bannerWindowHeld || m_flags.notificationCenterInUse)
        return;
    const auto window = findBannerWindow(m_ax);
    if (!window)
        return;
    watchBannerWindow(*window);
    const bool showsList = showsNotificationCenter(m_ax, *window);
    const std::optional<QPointF> readable = readablePosition(*window);
    const QPointF position = readable.value_or(QPointF(0, 0));
    const bool onlyInVesk = notificationsOnlyInVesk();

    // A call alert that still answers takes the parking path instead of being hidden.
    if (onlyInVesk && !showsList && m_flags.callAlertElement
        && m_ax.copyAttribute(*m_flags.callAlertElement, QStringLiteral("AXRole")).ok()) {
        parkCallAlert(*window, *m_flags.callAlertElement, position.x(), position.y());
        return;
    }
    // Forgetting the parking time lets the next parked alert be traced again.
    m_callAlertParkedAt.reset();
    const Place place = placeOf(position.x());
    if (!onlyInVesk || showsList) {
        if (place != Place::onScreen)
            restore(*window);
        return;
    }
    // This and the parked case return before the position is saved; saving an off-screen position
    // would make a later restore put the window out of sight.
    if (position.x() <= -4000)
        return;
    if (place == Place::parked) {
        // A parked window is left in place while a picture is being captured.
        if (!m_flags.pictureCaptureInProgress)
            hide(*window, position.y());
        return;
    }
    if (readable)
        m_savedBannerPosition = *readable;
    hide(*window, position.y());
    const QDateTime now = m_clock();
    // A gap of 2500 ms reads "2.5 s after the last hide".
    const QString detail = m_lastBannerHideAt
        ? QString::asprintf("%.1f s after the last hide", double(m_lastBannerHideAt->msecsTo(now)) / 1000.0)
        : QStringLiteral("first");
    Trace::bannerWindowHidden(reason, detail, position.x());
    m_lastBannerHideAt = now;
}

void BannerWindow::parkCallAlert(const AXElement& window, const AXElement& alert, double x, double y)
{
    // An alert with a call control among its elements leaves the window where it stands.
    if (m_parser.firstDescendant(alert, 0, [this](const AXElement& e) { return isCallControl(m_ax, e); }))
        return;
    if (m_flags.pictureCaptureInProgress || m_bannerWindowHeld)
        return;
    const double edge = screensRightEdge(m_screens);
    if (x >= edge - 1)
        return;
    // The window's left side goes to the screens' right edge and its height is kept. The time is
    // renewed at each parking, but only the first is traced.
    m_ax.setAttribute(window, kPosition, QPointF(edge, y));
    if (!m_callAlertParkedAt)
        Trace::callAlertParked();
    m_callAlertParkedAt = m_clock();
}

void BannerWindow::setObserver(std::shared_ptr<AXObserver> observer)
{
    m_observer = std::move(observer);
    // A new observer has none of the old one's registrations on the window.
    m_watchedWindow.reset();
}

void BannerWindow::watchBannerWindow(const AXElement& window)
{
    // Registers once per window: the same window again is skipped, and without an observer nothing
    // is remembered.
    if (!m_observer || m_watchedWindow == window)
        return;
    m_watchedWindow = window;
    for (const char* name : {"AXCreated", "AXUIElementDestroyed", "AXLayoutChanged", "AXMoved"})
        m_observer->addNotification(window, QString::fromLatin1(name));
}

void BannerWindow::startWindowGuard()
{
    // Repeated starts push the deadline to 8 s from now, and the pending check keeps them from
    // starting a second chain of ticks.
    m_guardUntil = std::max(m_guardUntil, m_monotonic() + 8.0);
    if (!m_windowGuard.isPending())
        m_windowGuard = m_scheduler->schedule(0.05, [this] { windowGuardTick(); });
}

void BannerWindow::windowGuardTick()
{
    if (m_monotonic() >= m_guardUntil || !(m_readerRunning && m_readerRunning())) {
        m_windowGuard.cancel();
        return;
    }
    // The next tick is scheduled before the work, so the early returns below do not end the guard.
    m_windowGuard = m_scheduler->schedule(0.05, [this] { windowGuardTick(); });
    if (m_flags.notificationCenterInUse)
        return;
    std::optional<AXElement> window;
    // The watched window is reused while it answers; otherwise the window is searched for again.
    if (m_watchedWindow && m_ax.copyAttribute(*m_watchedWindow, QStringLiteral("AXRole")).ok())
        window = m_watchedWindow;
    else
        window = findBannerWindow(m_ax);
    if (!window)
        return;
    const double before = m_monotonic();
    const double x = axPosition(m_ax, *window).x();
    if (placeOf(x) != Place::onScreen) {
        // The guard also ends when reading the position took more than 0.1 s, since it would
        // repeat that read at every tick.
        if (m_monotonic() - before > 0.1)
            m_guardUntil = kDistantPast;
        return;
    }
    guardBannerWindow(QStringLiteral("guard"));
    // A window still on screen after guarding either belongs there or did not move, so the guard
    // ends instead of trying again every 0.05 s.
    if (placeOf(axPosition(m_ax, *window).x()) == Place::onScreen)
        m_guardUntil = kDistantPast;
}

void BannerWindow::restoreBannerWindow()
{
    const auto window = findBannerWindow(m_ax);
    if (!window)
        return;
    if (placeOf(axPosition(m_ax, *window).x()) != Place::onScreen)
        restore(*window);
}

void BannerWindow::clickInBannerWindow(const AXElement& element, double dx, double dy, std::function<bool(QPointF)> click,
                                       std::function<void(bool)> done)
{
    const auto window = findBannerWindow(m_ax);
    if (!window) {
        done(false);
        return;
    }
    const QPointF start = axPosition(m_ax, *window);
    // Held from here until the click is settled, so that the guard does not hide the window under
    // the pointer. Both ways out of the press clear it before calling done.
    m_bannerWindowHeld = true;
    auto press = [this, window = *window, element, dx, dy, y0 = start.y(), click = std::move(click), done = std::move(done)] {
        // The frame is read only now because the element moves with its window. An element at
        // (1000, 40) with offsets 10 and 5 is clicked at (1010, 45).
        const auto frame = axFrame(m_ax, element);
        const QPointF point = frame ? frame->topLeft() + QPointF(dx, dy) : QPointF();
        // A point outside the element would press whatever lies there instead.
        if (!frame || !frame->contains(point)) {
            if (notificationsOnlyInVesk() && placeOf(axPosition(m_ax, window).x()) == Place::onScreen)
                hide(window, y0);
            m_bannerWindowHeld = false;
            done(false);
            return;
        }
        const bool delivered = click(point);
        // The window stays on screen for another 0.25 s after the click before it is hidden again.
        m_clickStep = m_scheduler->schedule(0.25, [this, window, y0, done, delivered] {
            if (notificationsOnlyInVesk() && placeOf(axPosition(m_ax, window).x()) == Place::onScreen)
                hide(window, y0);
            m_bannerWindowHeld = false;
            done(delivered);
        });
    };
    if (placeOf(start.x()) != Place::onScreen) {
        // Only x comes from the saved position; the current height stays. The press then waits
        // 0.16 s for the move to take effect.
        m_ax.setAttribute(*window, kPosition, QPointF(m_savedBannerPosition ? m_savedBannerPosition->x() : 0, start.y()));
        m_clickStep = m_scheduler->schedule(0.16, std::move(press));
    } else {
        press();
    }
}

void BannerWindow::hideBannerWindowWhenShown(double seconds, std::function<void(bool)> done)
{
    // The deadline runs on the monotonic clock: a wall-clock change must not stretch or cut the wait.
    const double deadline = m_monotonic() + seconds;
    // The closure refers to itself weakly, since a strong reference would form a cycle and never
    // be freed.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, deadline, done = std::move(done), weakStep = std::weak_ptr(step)] {
        // The deadline is tested before looking, so a wait of 0 seconds reports false even if the
        // window is there.
        if (m_monotonic() >= deadline) {
            done(false);
            return;
        }
        const auto window = findBannerWindow(m_ax);
        if (!window) {
            if (const auto again = weakStep.lock())
                m_hideWait = m_scheduler->schedule(0.004, [again] { (*again)(); });
            return;
        }
        const auto readable = readablePosition(*window);
        const QPointF position = readable.value_or(QPointF(0, 0));
        if (placeOf(position.x()) == Place::onScreen) {
            if (readable)
                m_savedBannerPosition = *readable;
            hide(*window, position.y());
        }
        // True means that the window was found, including when it was already off screen and
        // needed no move.
        done(true);
    };
    // The pending step holds the closure; it ends with the wait.
    m_hideWait = m_scheduler->schedule(0, [step] { (*step)(); });
}

QString BannerWindow::bannerWindowXText() const
{
    const auto window = findBannerWindow(m_ax);
    if (!window)
        return QStringLiteral("none");
    return QStringLiteral("x ") + wholeNumberText(axPosition(m_ax, *window).x());
}

} // namespace vesk
