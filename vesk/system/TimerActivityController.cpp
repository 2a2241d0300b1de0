#include "vesk/system/TimerActivityController.h"

#include "vesk/core/Preferences.h"
#include "vesk/core/TimerText.h"
#include "vesk/system/SystemTrace.h"

#include <utility>

namespace vesk {

namespace {

const QString timerID = QStringLiteral("timer");

} // namespace

TimerActivityController::TimerActivityController(ActivityManager& manager, CommandRoute perform, Sounds& sounds,
                                                 std::shared_ptr<Scheduler> scheduler, std::function<void()> jiggle)
    : m_manager(manager),
      m_perform(std::move(perform)),
      m_sounds(sounds),
      m_scheduler(std::move(scheduler)),
      m_jiggle(std::move(jiggle))
{
    m_registration = m_manager.registerController(ActivityKind::timer, this);
}

TimerActivityController::~TimerActivityController() = default;

Activity TimerActivityController::timerActivity(const TimerInfo& info, const QDateTime& now)
{
    using Role = ActivityActionItem::Role;
    Activity a;
    a.id = timerID;
    a.kind = ActivityKind::timer;
    a.category = ActivityCategory::live;
    a.title = QStringLiteral("Timer started");
    a.subtitle = formatTimerClock(info.duration);
    a.icon = QStringLiteral("timer");
    a.state = ActivityState::idle;
    a.createdAt = now;
    a.updatedAt = now;
    a.actions = {
        {QStringLiteral("reset"), std::nullopt, QStringLiteral("arrow.counterclockwise"), Role::secondary},
        {QStringLiteral("pause"), std::nullopt, QStringLiteral("pause.fill"), Role::primary},
        {QStringLiteral("resume"), std::nullopt, QStringLiteral("play.fill"), Role::primary},
        {QStringLiteral("addMinute"), std::nullopt, QStringLiteral("plus"), Role::secondary},
        {QStringLiteral("stop"), std::nullopt, QStringLiteral("stop.fill"), Role::destructive},
        {QStringLiteral("dismiss"), std::nullopt, std::nullopt, Role::dismiss},
    };
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    a.payload = info;
    a.showsInNotch = true;
    return a;
}

void TimerActivityController::updateInPlace(const TimerInfo& info)
{
    QList<Activity> list = m_manager.activities().value();
    for (Activity& a : list)
        if (a.id == timerID) {
            a.payload = info;
            a.updatedAt = m_manager.now();
            m_manager.activities().set(std::move(list));
            return;
        }
}

void TimerActivityController::handle(const SystemEvent& event)
{
    const TimerInfo* info = event.timer();
    if (!info)
        return;
    switch (event.kind()) {
    case SystemEvent::Case::timerStarted: {
        ActivityLifecycle lifecycle;
        lifecycle.signal = 0;
        lifecycle.emerge = 0.2;
        lifecycle.hold = 1.6 * pillDurationFactor();
        lifecycle.returnDuration = 0.38;
        lifecycle.persists = true;
        lifecycle.endsMissed = false;
        m_manager.present(timerActivity(*info, m_manager.now()), lifecycle);
        break;
    }
    case SystemEvent::Case::timerUpdated:
        updateInPlace(*info);
        break;
    case SystemEvent::Case::timerCompleted:
        updateInPlace(*info);
        m_manager.complete(timerID,
                           ActivityCompletion{QStringLiteral("Timer complete"),
                                              timerCompletionSubtitle(info->label, info->duration),
                                              QStringLiteral("dismiss"), QStringLiteral("stop.fill")},
                           5);
        if (m_pauseMedia)
            m_pauseMedia();
        chime();
        break;
    case SystemEvent::Case::timerCancelled:
        stopChime();
        m_manager.end(timerID, ActivityState::dismissed);
        break;
    default:
        break;
    }
}

void TimerActivityController::perform(const QString& actionID, const Activity& activity)
{
    if (actionID == QLatin1String("dismiss"))
        stopChime();
    const TimerInfo* info = activity.payload ? std::get_if<TimerInfo>(&*activity.payload) : nullptr;
    if (!info)
        return;
    std::optional<SystemCommand> command;
    if (actionID == QLatin1String("pause"))
        command = SystemCommand::pauseTimer(info->id);
    else if (actionID == QLatin1String("resume"))
        command = SystemCommand::resumeTimer(info->id);
    else if (actionID == QLatin1String("reset"))
        command = SystemCommand::resetTimer(info->id);
    else if (actionID == QLatin1String("addMinute"))
        command = SystemCommand::addTimerTime(info->id, 60);
    else if (actionID == QLatin1String("subtractMinute"))
        command = SystemCommand::addTimerTime(info->id, -60);
    else if (actionID == QLatin1String("stop"))
        command = SystemCommand::cancelTimer(info->id);
    if (!command)
        return;
    m_perform(*command, [actionID](CommandResult result) {
        if (!result.isOk())
            Trace::timerChanged(actionID, result);
    });
}

void TimerActivityController::chime()
{
    stopChime();
    for (int k = 0; k < 3; ++k)
        // Each chime replaces the one kept before without stopping it.
        m_chimeSteps.push_back(m_scheduler->schedule(k, [this] { m_chimeSound = m_sounds.play(QStringLiteral("Glass")); }));
    if (m_jiggle)
        m_jiggle();
}

void TimerActivityController::stopChime()
{
    m_chimeSteps.clear();
    if (const auto sound = std::exchange(m_chimeSound, std::nullopt); sound && *sound != 0)
        m_sounds.stop(*sound);
}

} // namespace vesk
