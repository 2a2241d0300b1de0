#pragma once

#include "vesk/core/CapabilityProvider.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/SessionEvents.h"

#include <QMetaObject>

#include <memory>
#include <optional>

namespace vesk {

// The island's one countdown timer: answers the timer commands, keeps the timer's state, fires at
// its end date and reports every change as a timer event. Starting a new timer replaces the old.
class TimerProvider final : public CapabilityProvider {
public:
    // The scheduler's delays stop while the machine sleeps, so the pending fire is re-armed against
    // the end date (the wall clock) when `session` reports a wake.
    TimerProvider(Clock now, std::shared_ptr<Scheduler> scheduler, SessionEvents* session = nullptr);
    ~TimerProvider() override;

    QString id() const override { return QStringLiteral("app.timer"); }
    ImplementationPath path() const override { return ImplementationPath::publicAPI; }
    std::set<Capability> capabilities() const override { return {Capability::timer}; }

    CapabilityState state(Capability capability) const override;
    void start(EventSink sink) override;
    void stop() override;
    void perform(const SystemCommand& command, CommandCompletion done) override;

    const std::optional<TimerInfo>& current() const { return m_current; }

private:
    CommandResult apply(const SystemCommand& command);
    void schedule();
    void fire(const QUuid& id);
    void cancelCurrent();
    void send(SystemEvent event);
    double secondsUntil(const QDateTime& date) const;

    Clock m_now;
    std::shared_ptr<Scheduler> m_scheduler;
    EventSink m_emit;
    std::optional<TimerInfo> m_current;
    double m_originalDuration = 0;
    ScheduledWork m_timer;
    QMetaObject::Connection m_wake;
};

} // namespace vesk
