#pragma once

#include "vesk/core/Pill.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/SystemEvent.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>

namespace vesk {

// Owns the island's two notice slots that no activity owns: the one pill on show, with a short queue
// behind it, and the one head-up display. Turns volume and battery events into notices, takes pills
// from other producers, decides which pill shows when and takes each notice away on time. Each slot
// holds its one pending step; a newer step replaces (and so withdraws) the older one. Main thread only.
class EventEngine final {
public:
    // Without a scheduler the engine runs its delays on the main loop.
    explicit EventEngine(std::shared_ptr<Scheduler> scheduler = nullptr);
    ~EventEngine();
    EventEngine(const EventEngine&) = delete;
    EventEngine& operator=(const EventEngine&) = delete;

    // The pill on show; none when no pill shows.
    Published<std::optional<PillPresentation>>& pill() { return m_pill; }
    const Published<std::optional<PillPresentation>>& pill() const { return m_pill; }
    // Waiting pills in the order they will show (never the one on show): most urgent tier first,
    // at most Timing::maxQueued.
    Published<QList<PillPresentation>>& queue() { return m_queue; }
    const Published<QList<PillPresentation>>& queue() const { return m_queue; }
    // The head-up display on show; none when none shows.
    Published<std::optional<HUDPresentation>>& hud() { return m_hud; }
    const Published<std::optional<HUDPresentation>>& hud() const { return m_hud; }

    // The last battery reading handled; none before the first.
    const std::optional<BatteryInfo>& lastBattery() const { return m_lastBattery; }

    // Volume changes show the volume display; battery changes may enqueue a battery pill (and are
    // remembered either way); other events are not the engine's.
    void handle(const SystemEvent& event);

    // Shows, replaces or queues a pill: a pill with the key of the one on show replaces it (with a
    // fresh hold); one with the key of a waiting pill takes its place in the queue; with nothing on
    // show it shows at once; a critical pill pre-empts a non-critical one on show; otherwise it waits.
    void enqueue(PillPresentation pill);
    // Takes the pill on show away; the next waiting one shows Timing::pillGap later.
    void dismissPill();
    // true freezes the pill on show; false releases it with a full new hold. No pill: nothing.
    void holdPill(bool hold);
    // Shows the display at once; it goes Timing::dwell after the last call.
    void showHUD(HUDPresentation hud);
    // The clipboard's copied confirmation.
    void showCopied();

    // The battery rule: a "Charging" pill when the power is plugged in, a "Low Battery" pill when the
    // level falls to 20 % or 10 %. Needs a previous reading; off with the "pills.battery" preference.
    void handleBattery(const BatteryInfo& current, const std::optional<BatteryInfo>& previous);

private:
    void show(PillPresentation pill);
    void scheduleDismissal(double hold);
    void showNextAfterGap();
    static void orderQueue(QList<PillPresentation>& queue);

    Published<std::optional<PillPresentation>> m_pill;
    Published<QList<PillPresentation>> m_queue;
    Published<std::optional<HUDPresentation>> m_hud;
    std::shared_ptr<Scheduler> m_scheduler;
    ScheduledWork m_pillStep; // the dismissal of the pill on show, or the show of the next one
    ScheduledWork m_hudEnd;
    std::optional<BatteryInfo> m_lastBattery;
};

} // namespace vesk
