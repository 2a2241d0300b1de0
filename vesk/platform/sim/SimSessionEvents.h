#pragma once

#include "vesk/platform/SessionEvents.h"

namespace vesk {

// Session events scripted by a test: each setter emits its signal only when the state changes,
// like the real backend.
class SimSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;

    bool isAvailable() const override { return true; }
    QString unavailableReason() const override { return {}; }

    void setDisplaysAsleep(bool asleep);
    void setSessionActive(bool active);
    void setLocked(bool locked);
    void sleep(); // the system goes to sleep (its displays with it)
    void wake();  // and wakes

private:
    bool m_asleep = false;
    bool m_active = true;
    bool m_locked = false;
};

} // namespace vesk
