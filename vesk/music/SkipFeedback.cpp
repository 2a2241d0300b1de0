/*
 * Publishes each skip as an event with a fresh id, so a delayed clear can tell its own event from
 * a newer one.
 */
#include "vesk/music/SkipFeedback.h"

namespace vesk {

void SkipFeedback::fire(bool forward)
{
    const Event event{forward, QUuid::createUuid()};
    m_event.set(event);
    m_clear = m_scheduler.schedule(lifetime, [this, event] {
        if (m_event.value() == event)
            m_event.set(std::nullopt);
    });
}

} // namespace vesk
