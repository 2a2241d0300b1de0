// Pointer tracking, clicks on the island and its pill, and hover open.
#include "vesk/island/shell/NotchWindowController.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Preferences.h"
#include "vesk/core/Trace.h"
#include "vesk/island/layout/SurfaceSizing.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/shell/IdleIslands.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/platform/GlobalInput.h"

#include <QApplication>

namespace vesk {

namespace {

// Kinds that handleClick may open directly. A recording, battery or ai activity is passed over by
// steps 1, 2 (unless it is missed) and 4, so a lone battery activity still reaches step 6, where
// it leads to the activity tab unless the floating island is enabled.
bool clickableKind(ActivityKind kind)
{
    return kind != ActivityKind::recording && kind != ActivityKind::battery && kind != ActivityKind::ai;
}

bool isMissed(const Activity& a) { return a.state == ActivityState::missed; }

// The click candidates: live activities that are neither resting in the background nor gone, and
// no missed activity the user has already seen.
QList<Activity> clickCandidates(const QList<Activity>& live)
{
    QList<Activity> out;
    for (const Activity& a : live) {
        const auto s = a.state;
        // A missed activity is dropped only once seen. An unseen one stays in the list because
        // step 3 of handleClick looks for it there.
        if (s == ActivityState::idle || s == ActivityState::interactive || s == ActivityState::dismissed
            || s == ActivityState::expired || (isMissed(a) && a.seen))
            continue;
        out.push_back(a);
    }
    return out;
}

// The relative share of a wing's width that an activity takes in wingActivity. Music weighs 2
// unless it is missed or just appearing, everything else 1, so settled music beside a timer gets
// two thirds of the wing.
double wingWeight(const Activity& a)
{
    if (a.kind != ActivityKind::music || isMissed(a))
        return 1;
    // Tested before the state, so music being reannounced weighs 2 even while its state is
    // visible, returning or emerging.
    if (a.reannouncing)
        return 2;
    const auto s = a.state;
    if (s == ActivityState::visible || s == ActivityState::returning || s.isEmerging())
        return 1;
    return 2;
}

} // namespace

// Screen coordinates with y up. Without an input service the point is (0, 0).
QPointF NotchWindowController::pointer() const
{
    return m_platform.input ? m_platform.input->pointerLocation() : QPointF();
}

// Tests a canvas rectangle against a screen point by converting it through screenRect first. A
// null or empty rectangle has no screen counterpart and so never contains the pointer.
bool NotchWindowController::containsPointer(const QRectF& canvasRect, double outset, const QPointF& p) const
{
    const auto r = screenRect(canvasRect, outset);
    // Rectangles hold their minimum edges, not their maximum ones.
    return r && p.x() >= r->left() && p.x() < r->right() && p.y() >= r->top() && p.y() < r->bottom();
}

// Needs both the floating island enabled and a simulated notch; on a screen with a real notch the
// answer is false whatever the setting.
bool NotchWindowController::floatingIslandScreen() const
{
    return floatingIslandEnabled() && m_model->geometry().source == NotchGeometry::Source::simulated;
}

void NotchWindowController::setAcceptsMouse(bool accept)
{
    // The input region already routes each click; this records what pointer tracking found.
    if (m_ignoresMouseEvents == !accept)
        return;
    // The field holds the opposite of `accept`. The early return above limits the trace to real
    // changes, although this runs on every pointer update and on drag polls in the zones phase.
    m_ignoresMouseEvents = !accept;
    Trace::pointerTaken(accept);
}

// Brings mouse acceptance, hovering, the hover-open timer and the pressed state in line with the
// pointer. Accepting the mouse covers the island, the pill and the quiet island, while hovering
// counts the island alone, so resting on the pill never starts hover open.
void NotchWindowController::trackPointer()
{
    const QPointF p = pointer();
    // A popup the open island put up (the volume slider, a clip's preview) counts as the island: a
    // card must not close by itself while it is being used.
    const bool islandPopup = m_model->state() == VeskState::expanded && QApplication::activePopupWidget();
    const bool overIsland = islandPopup || containsPointer(m_model->islandRect(), hitOutset, p);
    bool accept = overIsland || containsPointer(m_model->pillRect(), pillOutset, p);
    if (!accept)
        accept = idleRectContains(p);
    setAcceptsMouse(accept);
    m_model->setHovering(overIsland);
    scheduleHoverOpen(overIsland);
    // Leaving the island ends the pressed look even if the button is still down, since no release
    // is awaited here.
    if (!overIsland && m_model->pressed())
        m_model->setPressed(false);
}

bool NotchWindowController::pointerOnPill() const
{
    // The rectangle alone is not enough: the presenter must hold a pill as well.
    if (!m_hooks.presenter || !m_hooks.presenter->pill().value())
        return false;
    return containsPointer(m_model->pillRect(), pillOutset, pointer());
}

// Handles a press reported from the whole desktop. A left press on the pill is consumed first, so
// it neither closes an expanded island nor starts a drag watch.
void NotchWindowController::handleGlobalMouseDown(bool isLeftButton)
{
    const QPointF p = pointer();
    const bool onPill = pointerOnPill();
    if (onPill || containsPointer(m_model->islandRect(), hitOutset, p))
        m_lastUserInput = now();
    if (isLeftButton && onPill) {
        handlePillClick(false);
        return;
    }
    // Tracking runs before the close so that the trace below reports mouse acceptance for this
    // press, not for the last move.
    trackPointer();
    if (m_model->state() == VeskState::expanded && !containsPointer(m_model->islandRect(), hitOutset, p)) {
        Trace::clickOutside(p.x(), p.y(), screenRect(m_model->islandRect()), m_ignoresMouseEvents);
        close(IslandModel::Reason::clickOutside);
    }
    // Only the left button can start a watch, because pollDrag treats that button being up as the
    // end of the drag. This comes after the close, so a press outside both closes the island and
    // arms the watch.
    if (isLeftButton)
        startDragWatch();
}

// Events sent to this application's windows. Anything but a mouse down only refreshes tracking; a
// press in another of its windows may close the island, and a press in the panel counts as user
// input and is offered to the pill.
void NotchWindowController::handleMouseDown(bool isMouseDown, quint64 windowNumber,
                                            const std::optional<Trace::WindowDescription>& window)
{
    trackPointer();
    if (!isMouseDown)
        return;
    const quint64 panelNumber = m_panel->window().nativeId();
    if (windowNumber != panelNumber) {
        closeForOwnWindowClick(windowNumber, window);
        return;
    }
    m_lastUserInput = now();
    if (m_model->state() == VeskState::expanded)
        takeKeyboard();
    // Safe to call for any press in the panel, because handlePillClick checks for itself that the
    // pointer is on the pill.
    handlePillClick(true);
}

void NotchWindowController::closeForOwnWindowClick(quint64 windowNumber,
                                                   const std::optional<Trace::WindowDescription>& window)
{
    if (m_model->state() != VeskState::expanded || windowNumber == m_panel->window().nativeId())
        return;
    // Using a popover must not close the island. A window that is already gone has no description
    // and is treated as an ordinary click outside.
    if (window && window->className.contains(QStringLiteral("Popover")))
        return;
    Trace::clickInOwnWindow(qint64(windowNumber), window);
    close(IslandModel::Reason::clickOutside);
}

void NotchWindowController::handleClick()
{
    if (!m_activities)
        return;
    // l1 keeps unseen missed activities for step 3; l2 leaves them out for the steps that open or
    // count live ones. The steps run in priority order and the first match ends the click.
    const QList<Activity> l1 = clickCandidates(m_activities->activities().value());
    QList<Activity> l2;
    for (const Activity& a : l1)
        if (!isMissed(a))
            l2.push_back(a);
    auto openHome = [this](std::optional<HomeTab> tab) {
        if (m_hooks.openHome)
            m_hooks.openHome(tab);
    };
    auto perform = [this](const QString& action, const QString& id) {
        if (m_islandActions.perform)
            m_islandActions.perform(action, id);
    };

    // 1. A critical activity; an active call's end button sits in the island's right-hand 56 pt.
    for (const Activity& a : l2) {
        if (a.category != ActivityCategory::critical || !clickableKind(a.kind) || a.state == ActivityState::completed)
            continue;
        const CallInfo* call = a.payload ? std::get_if<CallInfo>(&*a.payload) : nullptr;
        if (call && call->phase.is(CallInfo::Phase::Case::active) && call->canEnd) {
            const auto island = screenRect(m_model->islandRect());
            const double x = pointer().x();
            // With the island's right edge at 900, a click from 844 to 900 ends the call, and one
            // at 843 opens its detail instead.
            if (island && x >= island->right() - 56 && x <= island->right()) {
                perform(QStringLiteral("end"), a.id);
                return;
            }
        }
        m_activities->openDetail(a.id, 0);
        return;
    }

    // 2. The wing under the pointer.
    if (const auto wing = wingActivity(pointer().x()); wing && (isMissed(*wing) || clickableKind(wing->kind))) {
        // A missed wing is accepted whatever its kind. Below, download is tested before missed, so
        // a missed download still gets its own click action, while missed music or a missed timer
        // goes to the activity tab.
        Trace::log([&] { return QStringLiteral("notch: clicked the ") + toString(wing->kind) + QStringLiteral(" wing"); });
        if (wing->kind == ActivityKind::download)
            perform(QStringLiteral("click"), wing->id);
        else if (isMissed(*wing))
            openHome(HomeTab::activity);
        else if (wing->kind == ActivityKind::music)
            openHome(HomeTab::music);
        else if (wing->kind == ActivityKind::timer)
            openHome(HomeTab::timer);
        else
            m_activities->openDetail(wing->id, 0);
        return;
    }

    // 3. An unseen missed activity.
    const bool floating = floatingIslandEnabled();
    // Skipped whenever the floating island is enabled, on any screen, since this asks for the
    // setting and not for floatingIslandScreen.
    if (!floating && std::any_of(l1.begin(), l1.end(), isMissed)) {
        openHome(HomeTab::activity);
        return;
    }

    // 4. A single activity.
    if (l2.size() == 1 && clickableKind(l2.front().kind)) {
        const Activity& only = l2.front();
        if (only.kind == ActivityKind::music)
            openHome(HomeTab::music);
        else if (only.kind == ActivityKind::timer)
            openHome(HomeTab::timer);
        else
            m_activities->openDetail(only.id, 0);
        return;
    }

    // 5. Music present.
    if (std::any_of(l2.begin(), l2.end(), [](const Activity& a) { return a.kind == ActivityKind::music; })) {
        // A lone music activity was taken by step 4, so here music shares the island with at least
        // one other live activity.
        openHome(HomeTab::music);
        return;
    }

    // 6. The home panel.
    if (!m_hooks.openHome)
        return;
    // What remains is several activities without music, or a single one of a kind that is not
    // clickable. With the floating island enabled these fall through to the preferred tab.
    if (!l2.isEmpty() && !floating) {
        openHome(HomeTab::activity);
        return;
    }
    // An unrecognised preference opens the panel with no tab chosen, and a tab the user has hidden
    // is replaced by the first visible one.
    const auto tab = homeTabFromString(Defaults::standard().read(Pref::notchClickOpens));
    if (!tab)
        openHome(std::nullopt);
    else if (hiddenHomeSections().count(*tab))
        openHome(firstVisibleHomeTab());
    else
        openHome(*tab);
}

// Finds the activity drawn at screen position `x`. On a floating island with a split the main
// activity answers for every x; otherwise the wing beside the notch is divided by wingWeight.
std::optional<Activity> NotchWindowController::wingActivity(double x) const
{
    ActivityPresenter* presenter = m_hooks.presenter;
    if (!presenter)
        return std::nullopt;
    const IslandSurface& surface = presenter->surface().value();
    if (floatingIslandScreen()) {
        if (const auto split = SurfaceSizing::splitActivity(surface, presenter->primary().value(), m_model->islandMainID()))
            return split->main;
    }
    const WingsContent* wings = surface.wingsContent();
    if (!wings)
        return std::nullopt;
    const auto island = screenRect(m_model->islandRect());
    if (!island)
        return std::nullopt;
    const QRectF notch = m_model->geometry().notchRect;
    const QList<Activity>* side = nullptr;
    double start = 0;
    double end = 0;
    if (x < notch.left()) {
        side = &wings->left;
        start = island->left();
        end = notch.left();
    } else if (x > notch.right()) {
        side = &wings->right;
        start = notch.right();
        end = island->right();
    } else {
        // On the notch itself, both edges included, there is no wing.
        return std::nullopt;
    }
    double sum = 0;
    for (const Activity& a : *side)
        sum += wingWeight(a);
    // Guards the division below and covers an island that does not reach past the notch on this
    // side.
    if (side->isEmpty() || sum <= 0 || end <= start)
        return std::nullopt;
    double cursor = start;
    for (const Activity& a : *side) {
        // For a left wing from 100 to 190 holding settled music and a timer, the weights 2 and 1
        // put the boundaries at 160 and 190: x = 150 finds the music, x = 160 the timer.
        cursor += wingWeight(a) * (end - start) / sum;
        if (cursor > x)
            return a;
    }
    // Reached when x lies at or beyond the last boundary, for example right of the island's edge;
    // the outermost activity then answers.
    return side->back();
}

bool NotchWindowController::idleRectContains(const QPointF& point) const
{
    if (!m_hooks.presenter || !m_hooks.presenter->quiet().value() || !floatingIslandScreen())
        return false;
    // The quiet island's target is 16 wider on each side and 10 taller above and below, so a 100
    // by 20 island accepts a 132 by 40 area.
    const QRectF r = IdleIslands::islandRect(m_model->geometry()).adjusted(-16, -10, 16, 10);
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

void NotchWindowController::scheduleHoverOpen(bool hovering)
{
    const bool wanted = hovering && boolPreference(Pref::keyName(Pref::notchOpenOnHover.name), Pref::notchOpenOnHover.fallback)
                        && !floatingIslandScreen() && m_model->state() == VeskState::resting && m_hooks.presenter
                        && !m_hooks.presenter->quiet().value() && !m_hooks.presenter->pill().value();
    // Any unmet condition, not just the pointer leaving, cancels the timer and allows a later
    // hover to open again.
    if (!wanted) {
        m_hoverOpen.cancel();
        m_hoverOpenFired = false;
        return;
    }
    // Repeated pointer updates do not restart the delay; a fire that found the island open keeps
    // hover open off until the pointer leaves.
    if (m_hoverOpen.isPending() || m_hoverOpenFired)
        return;
    QPointer<NotchWindowController> self(this);
    m_hoverOpen = m_scheduler->schedule(hoverOpenDelay, [self] {
        if (!self)
            return;
        // Checked again when the delay ends, because the state may have changed without a pointer
        // update to cancel the timer.
        if (self->m_model->hovering() && self->m_model->state() == VeskState::resting) {
            if (self->m_islandActions.activateNotch)
                self->m_islandActions.activateNotch();
        } else {
            self->m_hoverOpenFired = true;
        }
    });
}

// Shared by the desktop monitor (`viaPanel` false) and the panel's own events (`viaPanel` true).
// It does nothing unless the pointer is on a pill that carries an activity.
void NotchWindowController::handlePillClick(bool viaPanel)
{
    const QPointF p = pointer();
    if (!containsPointer(m_model->pillRect(), pillOutset, p))
        return;
    if (!m_hooks.presenter)
        return;
    const auto& pill = m_hooks.presenter->pill().value();
    if (!pill || !pill->activity())
        return;
    // A copy, so the activity stays valid if an action below replaces the presenter's pill.
    const Activity a = *pill->activity();
    // The pill's own drag source turns a click on a file pill into a click or a drag.
    if (viaPanel && m_hooks.views && ActivityUI::pillContent(*m_hooks.views, a).dragURL)
        return;
    Trace::log([&] { return QStringLiteral("pill clicked (") + toString(a.kind) + QLatin1Char(')'); });
    if (a.state == ActivityState::completed) {
        if (a.kind == ActivityKind::download || a.kind == ActivityKind::recording) {
            const auto r = screenRect(m_model->pillRect());
            // The right-hand 40 pt belong to the pill's trailing button.
            if (r && p.x() < r->right() - 40 && m_islandActions.perform)
                m_islandActions.perform(QStringLiteral("reveal"), a.id);
        }
        // A completed activity never opens from its pill; only downloads and recordings react, by
        // being revealed.
        return;
    }
    // A pill's trailing button takes its own click ("Try again" on a reply that was not sent).
    if (const auto r = screenRect(m_model->pillRect());
        r && p.x() >= r->right() - 40 && m_hooks.views && ActivityUI::pillContent(*m_hooks.views, a).trailingActionID)
        return;
    if (ActivityUI::opensOnPillClick(a) && m_islandActions.openActivity)
        m_islandActions.openActivity(a.id);
}

} // namespace vesk
