/*
 * Holds the view states that change by the clock: opening, the echo of an alert, glass at rest,
 * the absorb squash, the quiet phase and the arrival on a display. Each trigger sets its state,
 * schedules the next step or starts a spring, and reports through changed(), which also runs as
 * the animated values move. The island and pill rectangles are passed to the model, filtered for
 * unusable and unchanged values.
 */
#include "vesk/island/surfaces/TimedViewStates.h"

#include "vesk/core/Trace.h"

#include <cmath>

namespace vesk {

namespace {

constexpr double openingSeconds = 0.75;
constexpr double echoDelay = 0.3;
constexpr double echoShown = 1.8;
constexpr double glassRestDelay = 0.55;
// Both the length of the rise and the delay before the fall, so the spring back starts just as the
// rise ends.
constexpr double absorbUp = 0.1;
constexpr double returningAbsorbDelay = 0.2;
constexpr double bubbleAbsorbDelay = 0.12;
constexpr double quietSecondStep = 0.1;

const Animation absorbDown = Animation::springWith(SpringParameters::response(0.5, 0.62));
const Animation quietFirst = Animation::springWith(SpringParameters::physical(1, 210, 29));
const Animation quietSecond = Animation::springWith(SpringParameters::physical(1, 170, 26));
const Animation arrivalSpring = Animation::springWith(SpringParameters::physical(1, 170, 20));

bool sameRect(const QRectF& a, const QRectF& b)
{
    // Compared exactly, because QRectF's own == is approximate and would let tiny changes pass as
    // none.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

TimedViewStates::TimedViewStates(Scheduler& scheduler, AnimationEngine* engine, std::function<bool()> reduced)
    : m_scheduler(scheduler)
    , m_reduced(std::move(reduced))
    , m_echoProgress(engine, 0)
    , m_absorb(engine, 0)
    , m_quietCollapse(engine, 0)
    , m_arrival(engine, 1)
{
    auto notify = [this](double) { changed(); };
    m_absorb.onChange = notify;
    m_quietCollapse.onChange = notify;
    m_arrival.onChange = notify;
    m_echoProgress.onChange = [this](double v) {
        // The removed echo stays drawn until its bubble has gone back into the island.
        if (v <= 0 && !m_echo)
            m_echoDrawn.reset();
        changed();
    };
}

void TimedViewStates::changed()
{
    if (onChange)
        onChange();
}

// --- Opening ----------------------------------------------------------------------------------

void TimedViewStates::expandedChanged(bool expanded)
{
    // Without this, an earlier end would cut a new opening short. Opened at 0 s, closed at 0.3 s
    // and opened again at 0.5 s, the phase lasts until 1.25 s.
    m_openingEnd.cancel();
    m_opening = expanded;
    changed();
    if (!expanded)
        return;
    m_openingEnd = m_scheduler.schedule(openingSeconds, [this] {
        // Cleared before the callback, so that onOpeningEnd already sees the opening as over.
        m_opening = false;
        if (onOpeningEnd)
            onOpeningEnd();
        changed();
    });
}

// --- Echo -------------------------------------------------------------------------------------

void TimedViewStates::alertChanged(const std::optional<QString>& alertID, const std::optional<PillContent::Lead>& lead,
                                   const std::optional<QString>& activityID)
{
    if (alertID) {
        m_lastAlertLead = lead;
        // Holds the id of the alert's activity, not that of the alert; it is what echoSuppressed
        // is asked about later.
        m_lastAlertID = activityID;
        return;
    }
    // An echo needs both a lead and an activity. Clearing the lead alone is enough to rule out an
    // echo until the next alert sets both.
    if (!m_lastAlertLead || !m_lastAlertID || reducedNow()) {
        m_lastAlertLead.reset();
        return;
    }
    // Taking both values out means that a second call without an alert starts no second echo.
    const PillContent::Lead remembered = *std::exchange(m_lastAlertLead, std::nullopt);
    const QString id = *std::exchange(m_lastAlertID, std::nullopt);
    m_echoStep = m_scheduler.schedule(echoDelay, [this, id, remembered] {
        // Asked only after the delay, so the answer reflects the moment the echo would appear, 0.3
        // s after the alert went.
        if (echoSuppressed && echoSuppressed(id))
            return;
        m_echo = remembered;
        m_echoDrawn = remembered;
        // Lifts a spring that has dipped below 0 back to 0; an earlier echo still on its way back
        // is taken up from where it is.
        if (m_echoProgress.value() <= 0)
            m_echoProgress.setImmediately(0);
        m_echoProgress.animateTo(1, VeskMotion::emerge);
        changed();
        m_echoStep = m_scheduler.schedule(echoShown, [this] {
            // Emptied before the animation starts, because the progress callback lets go of the
            // drawn echo only once m_echo is gone.
            m_echo.reset();
            m_echoProgress.animateTo(0, VeskMotion::settle);
            // Covers a progress that is already at 0, without relying on another callback.
            if (m_echoProgress.value() <= 0)
                m_echoDrawn.reset();
            changed();
        });
    });
}

// --- Glass at rest ----------------------------------------------------------------------------

void TimedViewStates::glassMetricChanged(bool glassIsZero)
{
    // The glass has to stay at zero for the whole 0.55 s: any call in between starts the wait
    // anew, while leaving zero ends the rest at once.
    m_glassRest.cancel();
    if (!glassIsZero) {
        if (m_glassAtRest) {
            m_glassAtRest = false;
            changed();
        }
        return;
    }
    m_glassRest = m_scheduler.schedule(glassRestDelay, [this] {
        m_glassAtRest = true;
        changed();
    });
}

// --- Absorb -----------------------------------------------------------------------------------

void TimedViewStates::absorbPulse()
{
    if (reducedNow())
        return;
    m_absorb.animateTo(1, Animation::easeOut(absorbUp));
    pulse(absorbUp, [this] { m_absorb.animateTo(0, absorbDown); });
}

void TimedViewStates::scheduleAbsorb()
{
    if (reducedNow())
        return;
    pulse(returningAbsorbDelay, [this] { absorbPulse(); });
}

void TimedViewStates::scheduleBubbleAbsorb()
{
    // No check for reduced motion here, since absorbPulse makes it when the delay is over. The
    // squash peaks at 0.12 + 0.1 = 0.22 s.
    pulse(bubbleAbsorbDelay, [this] { absorbPulse(); });
}

// --- Quiet phase ------------------------------------------------------------------------------

void TimedViewStates::quietChanged(bool wantsQuietIsland)
{
    // If quiet ends within the first 0.1 s, the second step never runs and the collapse has not
    // begun.
    m_quietStep.cancel();
    if (!wantsQuietIsland) {
        if (m_quietPhase >= 1) {
            m_quietPhase = 0;
            m_quietAnimation = VeskMotion::choose(quietSecond, reducedNow());
            m_quietCollapse.animateTo(0, m_quietAnimation);
            changed();
        }
        return;
    }
    // Quiet comes in two steps, phase 1 now and phase 2 with the collapse 0.1 s later, but leaves
    // in one. A repeated call with true goes back to phase 1, so call this for real changes only.
    m_quietPhase = 1;
    m_quietAnimation = VeskMotion::choose(quietFirst, reducedNow());
    changed();
    m_quietStep = m_scheduler.schedule(quietSecondStep, [this] {
        m_quietPhase = 2;
        m_quietAnimation = VeskMotion::choose(quietSecond, reducedNow());
        m_quietCollapse.animateTo(1, m_quietAnimation);
        changed();
    });
}

// --- Arrival ----------------------------------------------------------------------------------

void TimedViewStates::displayChanged()
{
    if (reducedNow())
        return;
    m_arrived = false;
    // The 0 has to be reported before the spring starts, hence the separate turn: the island is
    // first placed as not arrived, then comes in.
    m_arrival.setImmediately(0);
    changed();
    // The next turn of the main loop: the island comes in on the new screen.
    pulse(0, [this] {
        m_arrived = true;
        m_arrival.animateTo(1, arrivalSpring);
        changed();
    });
}

void TimedViewStates::pulse(double delay, std::function<void()> work)
{
    // Several pulses can wait at once, so each keeps its own handle instead of replacing the last
    // one; finished handles are swept out on the next call.
    std::erase_if(m_pulses, [](const ScheduledWork& w) { return !w.isPending(); });
    m_pulses.push_back(m_scheduler.schedule(delay, std::move(work)));
}

// --- Frames -----------------------------------------------------------------------------------

bool TimedViewStates::isUsableRect(const QRectF& r)
{
    for (const double v : {r.x(), r.y(), r.width(), r.height()})
        if (!std::isfinite(v) || std::abs(v) >= 100000)
            return false;
    return true;
}

void TimedViewStates::islandRectChanged(IslandModel& model, const QRectF& rect)
{
    // A rectangle without size loses its position too: (50, 10, 0, 0) is stored as (0, 0, 0, 0),
    // so a moving empty rectangle causes no updates.
    const QRectF value = rect.isNull() ? QRectF() : rect;
    if (!rect.isNull() && !isUsableRect(rect))
        return;
    if (!sameRect(model.islandRect.value(), value))
        model.islandRect.set(value);
}

QString TimedViewStates::pillRectTraceText(const QRectF& pill, const QRectF& island)
{
    // A null island has no edges, and 0 would read as a real one.
    const double nan = std::nan("");
    const double top = island.isNull() ? nan : island.top();
    const double bottom = island.isNull() ? nan : island.bottom();
    return QStringLiteral("pill rect ") + wholeNumberText(pill.x()) + u',' + wholeNumberText(pill.y()) + u' ' +
           wholeNumberText(pill.width()) + QStringLiteral("×") + wholeNumberText(pill.height()) +
           QStringLiteral(" · island ") + wholeNumberText(top) + QStringLiteral("–") + wholeNumberText(bottom);
}

void TimedViewStates::pillRectChanged(IslandModel& model, const QRectF& rect)
{
    if (!rect.isNull() && !isUsableRect(rect))
        return;
    const QRectF stored = model.pillRect.value();
    // Compared with the last stored width, not the last traced one: 100 to 150 is traced, 100 to
    // 130 to 160 is not.
    if (!rect.isNull() && (stored.isNull() || std::abs(rect.width() - stored.width()) > 40)) {
        const QRectF island = model.islandRect.value();
        Trace::log([&] { return pillRectTraceText(rect, island); });
    }
    const QRectF value = rect.isNull() ? QRectF() : rect;
    if (!sameRect(stored, value))
        model.pillRect.set(value);
}

// --- Transactions -----------------------------------------------------------------------------

Animation TimedViewStates::hudTransaction(bool reduced) { return VeskMotion::choose(VeskMotion::surface, reduced); }

std::optional<Animation> TimedViewStates::homeTransaction(bool isHome, bool reduced)
{
    // The way to the home panel gets no animation from here; only leaving it does.
    if (isHome)
        return std::nullopt;
    return VeskMotion::choose(contentOutSpring(), reduced);
}

Animation TimedViewStates::contentInSpring() { return Animation::springWith(SpringParameters::physical(1, 165, 22.5)); }

// Shared by homeTransaction and the removal half of the content transition, so a change here
// alters both.
Animation TimedViewStates::contentOutSpring() { return Animation::springWith(SpringParameters::physical(1, 230, 27)); }

} // namespace vesk
