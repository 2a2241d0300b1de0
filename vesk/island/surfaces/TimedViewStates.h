#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The island root view's small timed reactions and its frame reports. Each kind of delayed step
// keeps its pending work as a handle, so a newer step of that kind (or the end of the owner)
// withdraws the older one. All timing goes through the injected scheduler, all motion through the
// shared animation engine. Main thread only.
namespace vesk {

class TimedViewStates final {
public:
    // `reduced` answers whether motion is reduced at the moment of asking (the view's own flag or
    // the shared display option).
    TimedViewStates(Scheduler& scheduler, AnimationEngine* engine, std::function<bool()> reduced);
    TimedViewStates(const TimedViewStates&) = delete;
    TimedViewStates& operator=(const TimedViewStates&) = delete;

    // Called after every change of a state below (discrete or animated), so the view repaints.
    std::function<void()> onChange;

    // --- Opening --------------------------------------------------------------------------------
    // True only during the first 0.75 s of an expanded surface.
    bool opening() const { return m_opening; }
    void expandedChanged(bool expanded);
    // Called when an opening runs out, before onChange: its owner lays out at once, as nothing else
    // may be left to move the open surface.
    std::function<void()> onOpeningEnd;

    // --- Alert tracking and the echo -----------------------------------------------------------
    // The alert pill's content identifier changed. `lead` is the new content's lead picture and
    // `activityID` the identifier of the presenter's pill activity (none for an engine pill).
    void alertChanged(const std::optional<QString>& alertID, const std::optional<PillContent::Lead>& lead,
                      const std::optional<QString>& activityID);
    // Asked when the echo step runs: whether the echo must not show (the surface is expanded, or the
    // alert's activity is still in view elsewhere).
    std::function<bool(const QString& activityID)> echoSuppressed;
    // The lead the echo shows, or none.
    const std::optional<PillContent::Lead>& echo() const { return m_echo; }
    // The lead drawn by the bubble layer: the echo, kept while its removal animates.
    const std::optional<PillContent::Lead>& echoDrawn() const { return m_echoDrawn; }
    // 0 (inside the island) … 1 (split off), animated with the emerge and settle springs.
    double echoProgress() const { return m_echoProgress.value(); }

    // --- Glass at rest -------------------------------------------------------------------------
    bool glassAtRest() const { return m_glassAtRest; }
    // The test "the metrics' glass fraction is 0" changed its result.
    void glassMetricChanged(bool glassIsZero);

    // --- Absorb --------------------------------------------------------------------------------
    // 0 normal … 1 fully squashed.
    double absorb() const { return m_absorb.value(); }
    // The squash itself: up in 0.1 s (ease out), then back down with a spring. Not under reduce
    // motion. Pulses do not replace each other; overlapping ones simply overlap.
    void absorbPulse();
    // A pill returning into the island: the pulse 0.2 s later.
    void scheduleAbsorb();
    // A promoted split bubble: the pulse 0.12 s later.
    void scheduleBubbleAbsorb();

    // --- Quiet phase ---------------------------------------------------------------------------
    int quietPhase() const { return m_quietPhase; }
    // 0 … 1, the canvas's collapse (1 while the phase is 2).
    double quietCollapse() const { return m_quietCollapse.value(); }
    // The animation of the last phase change (the island's outline follows the phase with it).
    const Animation& quietPhaseAnimation() const { return m_quietAnimation; }
    void quietChanged(bool wantsQuietIsland);

    // --- Arrival -------------------------------------------------------------------------------
    bool arrived() const { return m_arrived; }
    // 0 … 1, how far the canvas has arrived.
    double arrival() const { return m_arrival.value(); }
    void displayChanged();

    // --- Frame reports --------------------------------------------------------------------------
    // Finite and each of x, y, width and height below 100000 in magnitude.
    static bool isUsableRect(const QRectF& rect);
    // A null or usable rectangle is stored; anything else is ignored.
    static void islandRectChanged(IslandModel& model, const QRectF& rect);
    // As above, with the "pill rect" trace line for a new pill or a width change above 40 pt.
    static void pillRectChanged(IslandModel& model, const QRectF& rect);
    // The trace line of a new pill rectangle.
    static QString pillRectTraceText(const QRectF& pill, const QRectF& island);

    // --- Transactions --------------------------------------------------------------------------
    // The animation of a change of whether the surface is a head-up display.
    static Animation hudTransaction(bool reduced);
    // The animation of a change of whether the surface is the home panel: none (unchanged) when it
    // opens, the content-out spring when it closes.
    static std::optional<Animation> homeTransaction(bool isHome, bool reduced);

    // The content springs shared with the surface content.
    static Animation contentInSpring();
    static Animation contentOutSpring();

private:
    void changed();
    bool reducedNow() const { return m_reduced && m_reduced(); }

    Scheduler& m_scheduler;
    std::function<bool()> m_reduced;
    // Pulses overlap rather than replace each other; each keeps its own handle.
    void pulse(double delay, std::function<void()> work);

    bool m_opening = false;
    ScheduledWork m_openingEnd;

    std::optional<PillContent::Lead> m_echo;
    std::optional<PillContent::Lead> m_echoDrawn;
    std::optional<PillContent::Lead> m_lastAlertLead;
    std::optional<QString> m_lastAlertID;
    ScheduledWork m_echoStep;
    AnimatedValue m_echoProgress;

    bool m_glassAtRest = true;
    ScheduledWork m_glassRest;

    AnimatedValue m_absorb;

    int m_quietPhase = 0;
    ScheduledWork m_quietStep;
    Animation m_quietAnimation = VeskMotion::standard;
    AnimatedValue m_quietCollapse;

    bool m_arrived = true;
    AnimatedValue m_arrival;

    std::vector<ScheduledWork> m_pulses;
};

} // namespace vesk
