#include "vesk/system/TimerProvider.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const QString noSuchTimer = QStringLiteral("No such timer");

} // namespace

TimerProvider::TimerProvider(Clock now, std::shared_ptr<Scheduler> scheduler, SessionEvents* session)
    : m_now(std::move(now)), m_scheduler(std::move(scheduler))
{
    if (session)
        m_wake = QObject::connect(session, &SessionEvents::systemDidWake, session, [this] {
            if (m_timer.isPending())
                schedule();
        });
}

TimerProvider::~TimerProvider() { QObject::disconnect(m_wake); }

CapabilityState TimerProvider::state(Capability) const
{
    CapabilityState s;
    s.capability = Capability::timer;
    s.status = CapabilityStatus::available;
    s.path = path();
    s.providerID = id();
    s.method = QStringLiteral("Built in");
    return s;
}

void TimerProvider::start(EventSink sink)
{
    m_emit = std::move(sink);
    // stop() dropped the pending fire; a timer still running must end all the same.
    if (m_current && !m_current->isPaused())
        schedule();
}

void TimerProvider::stop()
{
    m_timer.cancel();
    m_emit = nullptr;
}

double TimerProvider::secondsUntil(const QDateTime& date) const { return double(m_now().msecsTo(date)) / 1000.0; }

void TimerProvider::send(SystemEvent event)
{
    if (m_emit)
        m_emit(event);
}

void TimerProvider::perform(const SystemCommand& command, CommandCompletion done) { done(apply(command)); }

CommandResult TimerProvider::apply(const SystemCommand& command)
{
    using C = SystemCommand::Case;
    if (command.kind() == C::setVolume || command.kind() == C::toggleMute)
        return CommandResult::unsupported(QStringLiteral("Not a timer command"));

    if (command.kind() == C::startTimer) {
        const double duration = command.duration().value_or(0);
        if (!(duration > 0) || !std::isfinite(duration))
            return CommandResult::failed(QStringLiteral("Duration must be positive"));
        if (m_current)
            cancelCurrent();
        TimerInfo info;
        info.id = QUuid::createUuid();
        info.duration = duration;
        info.endDate = m_now().addMSecs(qint64(duration * 1000.0));
        info.label = command.label();
        m_current = info;
        m_originalDuration = duration;
        schedule();
        send(SystemEvent::timerStarted(info));
        return CommandResult::ok();
    }

    const bool matches = m_current && command.timerID() == m_current->id;
    switch (command.kind()) {
    case C::pauseTimer:
        if (!matches)
            return CommandResult::failed(noSuchTimer);
        if (m_current->isPaused())
            return CommandResult::ok();
        m_current->pausedRemaining = std::max(0.0, secondsUntil(m_current->endDate));
        m_timer.cancel();
        break;
    case C::resumeTimer:
        if (!matches || !m_current->isPaused())
            return CommandResult::failed(QStringLiteral("No paused timer"));
        m_current->endDate = m_now().addMSecs(qint64(*m_current->pausedRemaining * 1000.0));
        m_current->pausedRemaining.reset();
        schedule();
        break;
    case C::resetTimer:
        if (!matches)
            return CommandResult::failed(noSuchTimer);
        m_current->duration = m_originalDuration;
        if (m_current->isPaused()) {
            m_current->pausedRemaining = m_originalDuration;
        } else {
            m_current->endDate = m_now().addMSecs(qint64(m_originalDuration * 1000.0));
            schedule();
        }
        break;
    case C::addTimerTime: {
        const double seconds = command.seconds().value_or(0);
        if (!matches || seconds == 0 || !std::isfinite(seconds))
            return CommandResult::failed(noSuchTimer);
        const double remaining =
            m_current->isPaused() ? *m_current->pausedRemaining : std::max(0.0, secondsUntil(m_current->endDate));
        const double next = std::max(1.0, remaining + seconds);
        m_current->duration = std::max(m_current->duration, next);
        if (m_current->isPaused()) {
            m_current->pausedRemaining = next;
        } else {
            m_current->endDate = m_now().addMSecs(qint64(next * 1000.0));
            schedule();
        }
        break;
    }
    case C::cancelTimer:
        if (!matches)
            return CommandResult::failed(noSuchTimer);
        cancelCurrent();
        return CommandResult::ok();
    default:
        return CommandResult::unsupported(QStringLiteral("Not a timer command"));
    }
    send(SystemEvent::timerUpdated(*m_current));
    return CommandResult::ok();
}

void TimerProvider::schedule()
{
    const QUuid id = m_current->id;
    m_timer = m_scheduler->schedule(std::max(0.0, secondsUntil(m_current->endDate)), [this, id] { fire(id); });
}

void TimerProvider::fire(const QUuid& id)
{
    if (!m_current || m_current->id != id || m_current->isPaused())
        return;
    TimerInfo info = *std::exchange(m_current, std::nullopt);
    info.endDate = m_now();
    send(SystemEvent::timerCompleted(info));
}

void TimerProvider::cancelCurrent()
{
    m_timer.cancel();
    const TimerInfo old = *std::exchange(m_current, std::nullopt);
    send(SystemEvent::timerCancelled(old));
}

} // namespace vesk
