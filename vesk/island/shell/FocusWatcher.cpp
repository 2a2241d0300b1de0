/*
 * Each tick compares the clock with the quiet hours and the frontmost application's windows with
 * the screen, then updates the presenter's quiet and full-screen flags where they differ. The
 * repeating timer, the delayed check after a switch and the settings signal all end in tick(). Two
 * flags carry memory between ticks: m_autoQuiet marks quiet mode as set here, and
 * m_dismissedUntilEnd blocks setting it again.
 */
#include "vesk/island/shell/FocusWatcher.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Preferences.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/platform/WindowList.h"

#include <cmath>

namespace vesk {

FocusWatcher::FocusWatcher(ActivityPresenter& presenter, EventEngine* engine, WindowList* windows, Scheduler& scheduler,
                           Clock clock, std::function<QRectF()> screenFrame, QObject* parent)
    : QObject(parent)
    , m_presenter(presenter)
    , m_engine(engine)
    , m_windows(windows)
    , m_scheduler(scheduler)
    , m_clock(clock ? std::move(clock) : systemClock())
    , m_screenFrame(std::move(screenFrame))
{
    if (m_windows) {
        m_observers.push_back(connect(m_windows, &WindowList::applicationActivated, this, [this] { checkSoon(); }));
        m_observers.push_back(connect(m_windows, &WindowList::activeDesktopChanged, this, [this] { checkSoon(); }));
    }
    m_observers.push_back(connect(&Defaults::standard(), &Defaults::changed, this, [this] { tick(); }));
    scheduleCheck();
    tick();
}

FocusWatcher::~FocusWatcher()
{
    for (const auto& c : m_observers)
        disconnect(c);
}

void FocusWatcher::scheduleCheck()
{
    m_timer = m_scheduler.schedule(checkInterval, [this] {
        // Each run books the next one, which keeps the checks going.
        scheduleCheck();
        tick();
    });
}

void FocusWatcher::checkSoon()
{
    m_delayed = m_scheduler.schedule(switchDelay, [this] { tick(); });
}

void FocusWatcher::tick()
{
    if (isWithinQuietHours(m_clock())) {
        // Quiet mode that is already on is left as it is and m_autoQuiet stays false, so the end
        // of the quiet hours will not switch off what the user chose.
        if (!m_presenter.quiet().value() && !m_dismissedUntilEnd) {
            m_presenter.setQuiet(true);
            m_autoQuiet = true;
            Trace::quietHoursOn();
            if (m_engine) {
                PillPresentation pill;
                pill.sourceKey = QString(quietPillSourceKey);
                pill.symbol = QStringLiteral("moon.fill");
                pill.title = QStringLiteral("Quiet hours");
                pill.subtitle = QStringLiteral("Swipe down to bring vesk back");
                pill.tint = Tint::indigo;
                pill.tier = Tier::transient;
                pill.hold = 1.8;
                m_engine->enqueue(pill);
            }
        }
    } else {
        // A dismissal lasts for one stretch of quiet hours; clearing it here lets the next stretch
        // turn quiet mode on again.
        m_dismissedUntilEnd = false;
        if (m_autoQuiet) {
            m_autoQuiet = false;
            m_presenter.setQuiet(false);
            Trace::quietHoursOff();
        }
    }

    const bool hide = boolPreference(Pref::keyName(Pref::focusHideInFullScreen.name), Pref::focusHideInFullScreen.fallback);
    // With the preference off this is false without looking at windows, so a flag set earlier is
    // cleared on the same tick.
    const bool full = hide && isFrontmostAppFullScreen(m_screenFrame ? m_screenFrame() : QRectF());
    if (full != m_presenter.fullScreen().value()) {
        m_presenter.setFullScreen(full);
        Trace::fullScreen(full);
    }
}

void FocusWatcher::userEndedQuiet()
{
    // Without this mark the next tick within the quiet hours would turn quiet mode straight back
    // on.
    if (isWithinQuietHours(m_clock()))
        m_dismissedUntilEnd = true;
    m_autoQuiet = false;
}

bool FocusWatcher::isFrontmostAppFullScreen(const QRectF& r) const
{
    if (!m_windows)
        return false;
    const auto front = m_windows->frontmostApplication();
    // This application's own windows never count.
    if (!front || (front->pid != 0 && front->pid == m_windows->ownProcessId()))
        return false;
    if (r.isEmpty())
        return false;
    // Allows differences below 2: a width of 1439 matches 1440, but 1438 does not.
    auto near = [](double a, double b) { return std::abs(a - b) < 2; };
    for (const WindowInfo& w : m_windows->windows()) {
        if (!front->isSameApplication(RunningApplication{w.pid, w.id}) || w.layer != 0)
            continue;
        if (near(w.frame.x(), r.x()) && near(w.frame.y(), r.y()) && near(w.frame.width(), r.width())
            && near(w.frame.height(), r.height()))
            return true;
    }
    return false;
}

} // namespace vesk
