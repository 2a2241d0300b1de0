// The island's state from the presenter's surface, keyboard focus and the four ways the controller
// closes the island itself.
#include "vesk/island/shell/NotchWindowController.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/shell/NotchGeometryService.h"

namespace vesk {

// Uses the injected clock when there is one and the system's UTC time otherwise. Both the
// last-input stamp and the last swipe-close stamp come from here, so time differences stay
// consistent under a substituted clock.
QDateTime NotchWindowController::now() const
{
    return m_platform.clock ? m_platform.clock() : QDateTime::currentDateTimeUtc();
}

// Asks the presenter first, because the model is written one scheduler turn after a surface change
// and can still hold the old state. The model answers only when no presenter is hooked up.
bool NotchWindowController::surfaceExpanded() const
{
    if (!m_hooks.presenter)
        return m_model->state() == VeskState::expanded;
    const auto kind = m_hooks.presenter->surface().value().kind();
    return kind == IslandSurface::Kind::detail || kind == IslandSurface::Kind::home
           || kind == IslandSurface::Kind::dropZones;
}

// Picks the reason for a state change and defers the model write by one turn. A reason left by
// close() wins; otherwise an expansion soon after user input counts as a click, and the rest as
// activity.
void NotchWindowController::surfaceStateChanged(VeskState state)
{
    // With no input recorded, the huge default keeps the 1.2-second test false. An expansion 0.8 s
    // after input is a click; one 1.5 s after it is put down to an activity.
    const double since = m_lastUserInput.isValid() ? double(m_lastUserInput.msecsTo(now())) / 1000.0 : 1e9;
    IslandModel::Reason reason = IslandModel::Reason::activity;
    if (m_pendingReason)
        reason = *m_pendingReason;
    else if (state == VeskState::expanded && since < 1.2)
        reason = IslandModel::Reason::click;
    // The pending reason serves one delivery only, so the timer that would have cleared it is no
    // longer needed.
    m_pendingReason.reset();
    m_pendingReasonEnd.cancel();
    QPointer<NotchWindowController> self(this);
    m_stateWrite = m_scheduler->schedule(0, [self, state, reason] {
        if (self)
            self->m_model->set(state, reason);
    });
}

// Carries out the window side of a transition: mouse and keyboard on expansion, keyboard return
// and pointer tracking on any other state, then the presentation hook.
void NotchWindowController::presentStateChange(VeskState from, VeskState to, IslandModel::Reason reason)
{
    Trace::islandTransition(from, to, reason);
    if (to == VeskState::expanded) {
        setAcceptsMouse(true);
        // An expansion caused by an activity leaves the keyboard with the application the user is
        // typing in.
        if (reason != IslandModel::Reason::activity)
            takeKeyboard();
    } else {
        PanelWindow& window = m_panel->window();
        // Read before the key permission is withdrawn, so it tells whether the panel held the
        // keyboard while it was open.
        const bool wasKey = window.hasKeyboard();
        m_panel->setAllowsKey(false);
        if (wasKey) {
            window.releaseKeyboard();
            // After an application switch the user already chose who gets the keyboard.
            if (reason != IslandModel::Reason::appSwitch && m_appToRestore && m_platform.windows
                && m_platform.windows->isRunning(*m_appToRestore))
                m_platform.windows->activate(*m_appToRestore);
        }
        m_appToRestore.reset();
        QPointer<NotchWindowController> self(this);
        m_retrack = m_scheduler->schedule(0, [self] {
            if (self)
                self->trackPointer();
        });
    }
    if (m_hooks.presentStateChange)
        m_hooks.presentStateChange(from, to, reason);
}

// Remembers the frontmost application before asking for the keyboard, so presentStateChange can
// hand it back. If the panel already has the keyboard it returns early and keeps the application
// remembered earlier.
void NotchWindowController::takeKeyboard()
{
    PanelWindow& window = m_panel->window();
    if (window.hasKeyboard())
        return;
    m_appToRestore.reset();
    if (m_platform.windows) {
        const auto front = m_platform.windows->frontmostApplication();
        if (front && front->pid != m_platform.windows->ownProcessId())
            m_appToRestore = front;
    }
    m_panel->setAllowsKey(true);
    window.requestKeyboard();
    Trace::islandTakesKeyboard();
}

// Closes by changing the sources of the surface, not the model: activities collapse and home
// closes, and the resulting surface change comes back through surfaceStateChanged with the reason
// stored here.
void NotchWindowController::close(IslandModel::Reason reason)
{
    if (!surfaceExpanded())
        return;
    using R = IslandModel::Reason;
    if ((reason == R::escape || reason == R::clickOutside) && m_hooks.welcomeTakesClose && m_hooks.welcomeTakesClose()) {
        // The card that teaches closing takes a mouse's close as its practice: the tour goes on.
        if (m_hooks.didPerform)
            m_hooks.didPerform(QStringLiteral("swipeUp"));
        return;
    }
    // While the welcome is open, a click elsewhere or an application switch does not close the
    // island.
    if ((reason == R::clickOutside || reason == R::appSwitch) && m_hooks.isWelcomeOpen && m_hooks.isWelcomeOpen())
        return;
    // Must be set before the collapse calls below, since they can cause the delivery that reads
    // it.
    m_pendingReason = reason;
    // The reason belongs to the delivery this close causes, within this turn; a close that changed
    // nothing must not lend it to a later expansion.
    QPointer<NotchWindowController> self(this);
    m_pendingReasonEnd = m_scheduler->schedule(0, [self] {
        if (self)
            self->m_pendingReason.reset();
    });
    if (m_activities)
        m_activities->collapseAll();
    if (m_hooks.home)
        m_hooks.home->close();
}

void NotchWindowController::toggle()
{
    // Stamped before acting, so an expansion that follows within 1.2 s is given the click reason.
    m_lastUserInput = now();
    if (surfaceExpanded())
        close(IslandModel::Reason::click);
    else if (m_islandActions.activateNotch)
        m_islandActions.activateNotch();
}

// Consumes Escape only for this panel's own window while the model is expanded; every other key
// event is passed on.
bool NotchWindowController::handleEscape(int qtKey, quint64 windowNumber)
{
    if (m_model->state() != VeskState::expanded || windowNumber != m_panel->window().nativeId() || qtKey != Qt::Key_Escape)
        return false;
    close(IslandModel::Reason::escape);
    return true;
}

// Refreshes position and stacking on every activation, but closes only when an expanded island
// loses out to another process, not when this process itself comes forward.
void NotchWindowController::handleAppActivation(const std::optional<RunningApplication>& application)
{
    reposition();
    orderFront();
    if (m_model->state() == VeskState::expanded && application && m_platform.windows
        && application->pid != m_platform.windows->ownProcessId())
        close(IslandModel::Reason::appSwitch);
}

void NotchWindowController::handleDesktopChange()
{
    m_geometryService->refresh();
    reposition();
    orderFront();
}

} // namespace vesk
