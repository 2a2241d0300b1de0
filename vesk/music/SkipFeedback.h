#pragma once

#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"

#include <QUuid>

#include <optional>

namespace vesk {

// The skip arrow that flashes wherever a track was skipped (transport buttons, swipes on the island
// or on the floating player). One instance for the whole run; each event lives 1.1 s unless a newer
// one replaces it. Main thread only.
class SkipFeedback final {
public:
    struct Event {
        bool forward = true;
        QUuid id;
        bool operator==(const Event&) const = default;
    };

    static constexpr double lifetime = 1.1;

    explicit SkipFeedback(Scheduler& scheduler) : m_scheduler(scheduler) {}

    void fire(bool forward);
    const Published<std::optional<Event>>& event() const { return m_event; }

private:
    Scheduler& m_scheduler;
    Published<std::optional<Event>> m_event;
    ScheduledWork m_clear;
};

} // namespace vesk
