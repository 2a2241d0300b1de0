#include "vesk/core/EventEngine.h"

#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Preferences.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const QString batteryKey = QStringLiteral("battery");

// Delays for the scheduler: a negative or NaN hold dismisses at the next turn.
double delayFor(double seconds)
{
    return (seconds > 0) ? seconds : 0.0;
}

} // namespace

EventEngine::EventEngine(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<MainQueueScheduler>())
{
}

EventEngine::~EventEngine() = default;

void EventEngine::handle(const SystemEvent& event)
{
    switch (event.kind()) {
    case SystemEvent::Case::volumeChanged: {
        const VolumeInfo& info = *event.volume();
        showHUD(HUDPresentation{HUDPresentation::Kind::volume, info.level, info.muted, info.device.name});
        break;
    }
    case SystemEvent::Case::batteryChanged: {
        const BatteryInfo current = *event.battery();
        const std::optional<BatteryInfo> previous =
            event.previousBattery() ? std::optional(*event.previousBattery()) : m_lastBattery;
        handleBattery(current, previous);
        // Remembered also when no pill resulted or battery pills are off, so turning them on later
        // does not announce a crossing that already happened.
        m_lastBattery = current;
        break;
    }
    case SystemEvent::Case::screenshotCaptured:
    case SystemEvent::Case::timerStarted:
    case SystemEvent::Case::timerUpdated:
    case SystemEvent::Case::timerCompleted:
    case SystemEvent::Case::timerCancelled:
    case SystemEvent::Case::downloadProgress:
    case SystemEvent::Case::downloadFinished:
    case SystemEvent::Case::downloadCancelled:
    case SystemEvent::Case::capabilityChanged: break;
    }
}

void EventEngine::enqueue(PillPresentation pill)
{
    // 1. The pill on show is replaced by a newer one from the same source, with a fresh hold.
    if (m_pill.value() && m_pill.value()->sourceKey == pill.sourceKey) {
        show(std::move(pill));
        return;
    }

    QList<PillPresentation> queue = m_queue.value();

    // 2. A waiting pill from the same source is replaced in place.
    const auto same = std::find_if(queue.begin(), queue.end(),
                                   [&](const PillPresentation& p) { return p.sourceKey == pill.sourceKey; });
    if (same != queue.end()) {
        if (!m_pill.value() && same == queue.begin()) {
            // The pill due to show after the gap is superseded: the newer one shows at once.
            queue.removeFirst();
            m_queue.set(std::move(queue));
            show(std::move(pill));
            return;
        }
        *same = std::move(pill);
        m_queue.set(std::move(queue));
        return;
    }

    // 3. Nothing on show: the pill shows at once. A pill still waiting out the gap stays queued (and
    // its pending show is voided by the new token), so it shows after this one instead of being
    // lost; a critical one waiting out the gap shows first, as it would pre-empt this pill anyway.
    if (!m_pill.value()) {
        if (!queue.isEmpty() && queue.front().tier == Tier::critical && pill.tier != Tier::critical) {
            PillPresentation next = queue.takeFirst();
            queue.append(std::move(pill));
            orderQueue(queue);
            m_queue.set(std::move(queue));
            show(std::move(next));
            return;
        }
        show(std::move(pill));
        return;
    }

    // 4. A critical pill pre-empts a non-critical one; that one waits at the front of its tier and
    // later shows with its full hold.
    if (pill.tier == Tier::critical && m_pill.value()->tier != Tier::critical) {
        queue.prepend(*m_pill.value());
        orderQueue(queue);
        m_queue.set(std::move(queue));
        show(std::move(pill));
        return;
    }

    // 5. Otherwise it waits.
    queue.append(std::move(pill));
    orderQueue(queue);
    m_queue.set(std::move(queue));
}

void EventEngine::dismissPill()
{
    m_pill.set(std::nullopt);
    // Withdraws a pending dismissal and a pending show of the next pill.
    m_pillStep.cancel();
    if (m_queue.value().isEmpty())
        return;
    // The next pill stays at the front of the queue while the gap lasts, so a pill that arrives
    // meanwhile cannot make it vanish.
    m_pillStep = m_scheduler->schedule(Timing::pillGap, [this] {
        if (!m_pill.value())
            showNextAfterGap();
    });
}

void EventEngine::showNextAfterGap()
{
    QList<PillPresentation> queue = m_queue.value();
    if (queue.isEmpty())
        return;
    PillPresentation next = queue.takeFirst();
    m_queue.set(std::move(queue));
    show(std::move(next));
}

void EventEngine::holdPill(bool hold)
{
    // Without a pill the pending step stays, so a pending show of the next pill still happens.
    if (!m_pill.value())
        return;
    m_pillStep.cancel();
    if (!hold)
        scheduleDismissal(m_pill.value()->hold);
}

void EventEngine::showHUD(HUDPresentation hud)
{
    m_hud.set(std::move(hud));
    m_hudEnd = m_scheduler->schedule(Timing::dwell, [this] { m_hud.set(std::nullopt); });
}

void EventEngine::showCopied()
{
    showHUD(HUDPresentation{HUDPresentation::Kind::copied, 0.0f, false, QString()});
}

void EventEngine::handleBattery(const BatteryInfo& current, const std::optional<BatteryInfo>& previous)
{
    if (!previous)
        return;
    if (!boolPreference(Pref::keyName(Pref::pillsBattery.name), Pref::pillsBattery.fallback))
        return;

    const double level = double(current.percentage) / 100.0;
    if (current.isCharging) {
        if (previous->isCharging)
            return;
        enqueue(PillPresentation{
            .sourceKey = batteryKey,
            .symbol = QStringLiteral("bolt.fill"),
            .title = QStringLiteral("Charging"),
            .subtitle = QString::number(current.percentage) + QLatin1Char('%'),
            .tint = Tint::green,
            .tier = Tier::transient,
            .hold = 3.0 * pillDurationFactor(),
            .level = level,
        });
        return;
    }

    // The first threshold the level fell through decides the colour.
    struct Threshold {
        int percent;
        Tint tint;
    };
    for (const Threshold threshold : {Threshold{10, Tint::red}, Threshold{20, Tint::amber}}) {
        if (previous->percentage > threshold.percent && current.percentage <= threshold.percent) {
            enqueue(PillPresentation{
                .sourceKey = batteryKey,
                .symbol = QStringLiteral("battery.25percent"),
                .title = QStringLiteral("Low Battery"),
                .subtitle = QString::number(current.percentage) + QStringLiteral("% remaining"),
                .tint = threshold.tint,
                .tier = Tier::critical,
                .hold = Timing::criticalHold,
                .level = level,
            });
            return;
        }
    }
}

void EventEngine::show(PillPresentation pill)
{
    const double hold = pill.hold;
    m_pill.set(std::move(pill));
    scheduleDismissal(hold);
}

void EventEngine::scheduleDismissal(double hold)
{
    m_pillStep = m_scheduler->schedule(delayFor(hold), [this] { dismissPill(); });
}

void EventEngine::orderQueue(QList<PillPresentation>& queue)
{
    // Stable: equal tiers keep their queue order.
    std::stable_sort(queue.begin(), queue.end(),
                     [](const PillPresentation& a, const PillPresentation& b) { return a.tier < b.tier; });
    while (queue.size() > Timing::maxQueued)
        queue.removeLast();
}

} // namespace vesk
