// Two-finger swipes over the island and its pill, and quiet mode as they drive it.
#include "vesk/island/shell/NotchWindowController.h"

#include "vesk/core/ActivityManager.h"
#include "vesk/core/EventEngine.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/core/Preferences.h"
#include "vesk/island/model/IslandTrace.h"
#include "vesk/island/shell/FocusWatcher.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/island/views/CardSwipe.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The first spring tracks the fingers during a vertical pull, the second relaxes the stretch once
// a swipe has fired, and the third returns a notch pull released short of its threshold.
constexpr Animation follow = Animation::springWith(SpringParameters::response(0.18, 0.86));
constexpr Animation settleBack = Animation::springWith(SpringParameters::response(0.42, 0.92));
constexpr Animation snapBack = Animation::springWith(SpringParameters::response(0.4, 0.7));
// Accumulated travel, in scroll delta units, that must be exceeded to fire: 40 for ordinary swipes
// and 100 for entering quiet mode. The axis is chosen from a single event larger than 1.5.
constexpr double fireDistance = 40;
constexpr double quietDistance = 100;
constexpr double axisLockDistance = 1.5;

// True for the two home tabs where swipeOnNotch passes sideways movement to the card swipe and
// handleScroll leaves the other movement alone.
bool homeListTab(const IslandSurface& s)
{
    const auto tab = s.homeTab();
    return tab && (*tab == HomeTab::activity || *tab == HomeTab::clipboard);
}

} // namespace

// Clears distance and axis but not the fired flag, which handleScroll clears when the next gesture
// begins. Stray events after an end therefore cannot fire the same swipe twice.
void NotchWindowController::swipeEndReset()
{
    m_swipeDistance = 0;
    m_swipeAxis.reset();
}

void NotchWindowController::fireSwipe()
{
    // Haptic feedback ("notch.haptics") has no device to play on here.
    m_swipeFired = true;
}

// Filters a scroll event, locks its axis and routes it to the pill or the notch. True means the
// event is consumed; false leaves it to other handlers.
bool NotchWindowController::handleScroll(const ScrollEvent& e)
{
    // Momentum events are dropped because they arrive after the fingers have lifted and would keep
    // adding distance.
    if (e.windowNumber != m_panel->window().nativeId() || e.isMomentum || e.phase == ScrollPhase::none)
        return false;
    const QPointF p = pointer();
    bool onPill = false;
    // The pill is tested first, so where its outset overlaps the island's hit area the swipe
    // belongs to the pill.
    if (containsPointer(m_model->pillRect(), pillOutset, p))
        onPill = true;
    else if (!containsPointer(m_model->islandRect(), hitOutset, p) && !idleRectContains(p))
        return false;

    if (e.phase == ScrollPhase::began) {
        m_swipeDistance = 0;
        m_swipeFired = false;
        m_swipeAxis.reset();
    }
    // Signs follow the fingers whatever the scrolling preference: y > 0 down, x > 0 rightward.
    const double sign = e.isDirectionInvertedFromDevice ? 1 : -1;
    const QPointF delta(e.scrollingDelta.x() * sign, e.scrollingDelta.y() * sign);
    // The axis stays locked until the gesture ends or a new one begins. A delta of (1, -3) locks
    // vertical, (2, 2) locks horizontal because ties are not vertical, and (1, 1) is too small to
    // decide.
    if (!m_swipeAxis && std::max(std::abs(delta.x()), std::abs(delta.y())) > axisLockDistance)
        m_swipeAxis = std::abs(delta.x()) < std::abs(delta.y()) ? SwipeAxis::vertical : SwipeAxis::horizontal;
    const bool ending = e.phase == ScrollPhase::ended || e.phase == ScrollPhase::cancelled;

    // Gestures left to others.
    auto leave = [&] {
        // A gesture left to others still has to be reset at its end, or its axis would carry over.
        if (ending)
            swipeEndReset();
        return false;
    };
    auto flag = [](const std::function<bool()>& f) { return f && f(); };
    const IslandSurface surface = m_hooks.presenter ? m_hooks.presenter->surface().value() : IslandSurface();
    if (m_swipeAxis == SwipeAxis::horizontal && flag(m_hooks.suggestionsRowHovered))
        return leave();
    if (!onPill && m_swipeAxis == SwipeAxis::vertical && flag(m_hooks.queuePanelShown))
        return leave();
    // Vertical movement scrolls the list, and undecided movement is let through as well, so the
    // list does not lose the first small deltas.
    if (!onPill && homeListTab(surface) && m_swipeAxis != SwipeAxis::horizontal)
        return leave();
    if (!m_swipeAxis)
        return true; // consumed; its movement is not counted
    return onPill ? swipeOnPill(e, delta, ending) : swipeOnNotch(e, delta, ending);
}

// Adds up travel along the locked axis and, once past 40, performs one action chosen by the kind
// of pill and the direction. It consumes each event it receives, even when there is no pill to act
// on.
bool NotchWindowController::swipeOnPill(const ScrollEvent&, QPointF delta, bool ending)
{
    const bool vertical = m_swipeAxis == SwipeAxis::vertical;
    m_swipeDistance += vertical ? delta.y() : delta.x();
    if (vertical && floatingIslandScreen()) {
        // The stretch is the share of the firing distance covered: 20 down gives 0.5, and -60 is
        // held at -1. It goes back to zero as soon as the swipe has fired or the gesture ends.
        if (!m_swipeFired && !ending)
            m_model->setSwipeStretch(std::clamp(m_swipeDistance / fireDistance, -1.0, 1.0), follow);
        else if (m_model->swipeStretch() != 0)
            m_model->setSwipeStretch(0, settleBack);
    }
    if (!m_swipeFired && std::abs(m_swipeDistance) > fireDistance && m_hooks.presenter) {
        if (m_model->swipeStretch() != 0)
            m_model->setSwipeStretch(0, settleBack);
        const auto pill = m_hooks.presenter->pill().value();
        // A pill already on its way back is not acted on again, and the fired flag stays clear.
        if (pill && pill->legacyPill() && !pill->returning()) {
            fireSwipe();
            // Swiping down on the quiet pill goes through handleSwipeDown, which ends quiet mode
            // if it is on. Any other swipe on an engine pill dismisses it.
            if (vertical && m_swipeDistance > 0 && pill->legacyPill()->sourceKey == quietPillSourceKey) {
                Trace::swipeDownQuietPill();
                handleSwipeDown();
            } else {
                Trace::swipePillTuckedIn();
                if (m_hooks.dismissEnginePill)
                    m_hooks.dismissEnginePill();
            }
        } else if (pill && pill->activity()) {
            fireSwipe();
            const Activity a = *pill->activity();
            if (vertical && m_swipeDistance > 0) {
                Trace::swipeDownPill();
                // A completed activity, or one whose pill does not open on a click, does not open
                // on a swipe down either, though the swipe still counts as fired.
                if (a.state != ActivityState::completed && ActivityUI::opensOnPillClick(a) && m_islandActions.openActivity)
                    m_islandActions.openActivity(a.id);
            } else if (vertical) {
                Trace::swipeUpPill();
                if (m_activities)
                    m_activities->sendBack(a.id);
            } else {
                // Negative distance is movement to the left, so a total of -41 skips to the next
                // track and 41 to the previous one. For activities other than music, either
                // direction sends the pill back.
                const bool rightToLeft = m_swipeDistance < 0;
                Trace::swipeSidewaysPill(!rightToLeft);
                if (a.kind == ActivityKind::music) {
                    if (m_hooks.skipFeedback)
                        m_hooks.skipFeedback(rightToLeft);
                    if (m_islandActions.perform)
                        m_islandActions.perform(rightToLeft ? QStringLiteral("next") : QStringLiteral("previous"),
                                                QStringLiteral("music"));
                } else if (m_activities) {
                    m_activities->sendBack(a.id);
                }
            }
        }
    }
    // Resetting comes last, so the final event's movement can still take the swipe past its
    // threshold.
    if (ending)
        swipeEndReset();
    return true;
}

// Handles swipes on the island itself. Sideways movement goes to the home list, the timer ruler,
// the timer or music; vertical movement opens or closes the island or switches quiet mode.
bool NotchWindowController::swipeOnNotch(const ScrollEvent&, QPointF delta, bool ending)
{
    const IslandSurface surface = m_hooks.presenter ? m_hooks.presenter->surface().value() : IslandSurface();
    auto didPerform = [this](const QString& gesture) {
        if (m_hooks.didPerform)
            m_hooks.didPerform(gesture);
    };

    if (m_swipeAxis == SwipeAxis::horizontal) {
        m_swipeDistance += delta.x();
        if (homeListTab(surface)) {
            // The card swipe receives the running total, not the single delta, together with the
            // end of the gesture so it can settle.
            if (m_hooks.cardSwipe)
                m_hooks.cardSwipe->scroll(m_swipeDistance, ending);
            if (ending)
                swipeEndReset();
            return true;
        }
        const auto target = swipeTarget();
        // The ruler follows the fingers continuously, with no threshold and no fired flag.
        // Clearing the drag value at the end finishes the scrub.
        if (target == SwipeTarget::ruler) {
            // A swipe to the left adds minutes, as a drag on the ruler does.
            if (m_hooks.home)
                m_hooks.home->scrubTimer(QSizeF(m_swipeDistance, 0));
            if (ending) {
                if (m_hooks.home)
                    m_hooks.home->dragValue().set(std::nullopt);
                swipeEndReset();
            }
            return true;
        }
        // With nothing to skip or adjust, the gesture is only reported to the hook. It is consumed
        // only while the welcome is open; otherwise others may use it.
        if (!target) {
            if (!m_swipeFired && std::abs(m_swipeDistance) > fireDistance) {
                fireSwipe();
                didPerform(QStringLiteral("swipeSideways"));
            }
            const bool consumed = m_hooks.isWelcomeOpen && m_hooks.isWelcomeOpen();
            if (ending)
                swipeEndReset();
            return consumed;
        }
        // Fires once per gesture. To the left adds a minute or skips forward, to the right
        // subtracts a minute or skips back.
        if (!m_swipeFired && std::abs(m_swipeDistance) > fireDistance) {
            fireSwipe();
            didPerform(QStringLiteral("swipeSideways"));
            const bool rightToLeft = m_swipeDistance < 0;
            Trace::swipeSidewaysNotch(rightToLeft, *target);
            if (*target == SwipeTarget::timer) {
                if (m_islandActions.perform)
                    m_islandActions.perform(rightToLeft ? QStringLiteral("addMinute") : QStringLiteral("subtractMinute"),
                                            QStringLiteral("timer"));
            } else {
                if (m_hooks.skipFeedback)
                    m_hooks.skipFeedback(rightToLeft);
                if (m_islandActions.perform)
                    m_islandActions.perform(rightToLeft ? QStringLiteral("next") : QStringLiteral("previous"),
                                            QStringLiteral("music"));
            }
            // The content jumps 10 units in the swipe's direction and is released 0.14 s later, as
            // a visible answer to the action.
            m_model->setSwipeNudge(rightToLeft ? -10 : 10, VeskMotion::standard);
            QPointer<NotchWindowController> self(this);
            m_nudgeReset = m_scheduler->schedule(0.14, [self] {
                if (self)
                    self->m_model->setSwipeNudge(0, VeskMotion::release);
            });
        }
        if (ending)
            swipeEndReset();
        return true;
    }

    // Vertical travel. The threshold depends on what the swipe would do: 40 to open, close or act
    // while quiet, 100 to enter quiet mode from a closed island.
    m_swipeDistance += delta.y();
    const bool quiet = m_hooks.presenter && m_hooks.presenter->quiet().value();
    double threshold = fireDistance;
    if (m_swipeDistance < 0 && !surfaceExpanded() && !quiet) {
        // A swipe that has just closed the island does not run on into quiet mode.
        if (m_lastSwipeClose.isValid() && m_lastSwipeClose.msecsTo(now()) < 3000) {
            if (ending)
                swipeEndReset();
            return true;
        }
        // The longer pull guards against entering quiet mode by accident: -60 closes an expanded
        // island, but only stretches a closed one to -0.6.
        threshold = quietDistance;
    }
    if (!m_swipeFired && !ending)
        m_model->setSwipeStretch(std::clamp(m_swipeDistance / threshold, -1.0, 1.0), follow);
    if (!m_swipeFired && std::abs(m_swipeDistance) > threshold) {
        fireSwipe();
        Trace::swipeNotch(m_swipeDistance);
        // Recorded before handleSwipeUp runs, because after the close surfaceExpanded() no longer
        // tells that this swipe did the closing.
        if (m_swipeDistance < 0 && surfaceExpanded())
            m_lastSwipeClose = now();
        m_model->setSwipeStretch(0, settleBack);
        if (m_swipeDistance > 0)
            handleSwipeDown();
        else
            handleSwipeUp();
    } else if (ending && m_model->swipeStretch() != 0) {
        // Released before the threshold, so the island springs back and nothing is performed.
        m_model->setSwipeStretch(0, snapBack);
    }
    if (ending)
        swipeEndReset();
    return true;
}

// On the home timer tab the answer is the running timer, or the ruler when there is none.
// Elsewhere music takes precedence over the timer, so with both running a sideways swipe skips
// tracks. Empty means no target.
std::optional<SwipeTarget> NotchWindowController::swipeTarget() const
{
    const bool timer = m_activities && m_activities->activity(QStringLiteral("timer"));
    if (m_hooks.presenter && m_hooks.presenter->surface().value().homeTab() == HomeTab::timer)
        return timer ? SwipeTarget::timer : SwipeTarget::ruler;
    if (m_activities && m_activities->activity(QStringLiteral("music")))
        return SwipeTarget::music;
    if (timer)
        return SwipeTarget::timer;
    return std::nullopt;
}

// Reports the gesture first, so the welcome can count it as practice even though nothing else
// happens while it is open. An expanded island then closes; a closed one enters quiet mode unless
// it is already quiet.
void NotchWindowController::handleSwipeUp()
{
    if (m_hooks.didPerform)
        m_hooks.didPerform(QStringLiteral("swipeUp"));
    if (m_hooks.isWelcomeOpen && m_hooks.isWelcomeOpen())
        return;
    if (surfaceExpanded()) {
        close(IslandModel::Reason::click);
        return;
    }
    ActivityPresenter* presenter = m_hooks.presenter;
    if (!presenter || presenter->quiet().value())
        return;
    presenter->setQuiet(true);
    // The announcement pill carries the quiet source key, which swipeOnPill recognises to let a
    // swipe down on it end quiet mode at once.
    if (m_hooks.events) {
        PillPresentation pill;
        pill.sourceKey = QString(quietPillSourceKey);
        pill.symbol = QStringLiteral("moon.fill");
        pill.title = QStringLiteral("Quiet");
        pill.subtitle = QStringLiteral("Swipe down to bring vesk back");
        pill.tint = Tint::indigo;
        pill.tier = Tier::transient;
        pill.hold = floatingIslandEnabled() ? 1.1 : 1.8;
        m_hooks.events->enqueue(pill);
    }
    Trace::quietOn();
}

// Undoes one thing per swipe, in order: quiet mode, then a hidden island. If neither applies, an
// already expanded surface stays as it is and a closed one is activated.
void NotchWindowController::handleSwipeDown()
{
    if (m_hooks.didPerform)
        m_hooks.didPerform(QStringLiteral("swipeDown"));
    ActivityPresenter* presenter = m_hooks.presenter;
    if (presenter && presenter->quiet().value()) {
        // The focus watcher is told that the user ended quiet mode before the presenter's flag
        // changes.
        if (m_focus)
            m_focus->userEndedQuiet();
        presenter->setQuiet(false);
        if (m_hooks.events) {
            PillPresentation pill;
            pill.sourceKey = QString(quietPillSourceKey);
            pill.symbol = QStringLiteral("sun.max.fill");
            pill.title = QStringLiteral("vesk is back");
            pill.tint = Tint::amber;
            pill.tier = Tier::transient;
            pill.hold = 1.6;
            m_hooks.events->enqueue(pill);
        }
    } else if (presenter && presenter->hidden().value()) {
        // Clearing the flag is followed by an explicit recompute so the presenter works out its
        // surface again.
        presenter->hidden().set(false);
        presenter->recompute();
    } else if (surfaceExpanded()) {
        return;
    } else if (m_islandActions.activateNotch) {
        m_islandActions.activateNotch();
    }
}

} // namespace vesk
