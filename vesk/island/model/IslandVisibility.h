#pragma once

#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include "vesk/core/Published.h"
#endif

#include <QObject>

#include <functional>
#include <vector>

namespace vesk {

class SessionEvents;

// Whether anybody can see the island right now: false while the displays sleep, while the user's
// session is not the active one and while the screen is locked. Animated views pause and periodic
// checks skip their work while it is false; code that must catch up afterwards registers a resume
// callback. Main thread only.
class IslandVisibility final : public QObject {
    Q_OBJECT
public:
    // Follows `events` when given; without it the island simply counts as visible.
    explicit IslandVisibility(SessionEvents* events = nullptr, QObject* parent = nullptr);
    ~IslandVisibility() override;

    Published<bool> visible{true};

    // Run, in the order appended, each time `visible` turns from false to true. Never removed.
    void onResume(std::function<void()> callback);

    bool locked() const { return m_locked; }

    void setScreensAsleep(bool asleep);
    void setSessionInactive(bool inactive);
    void setLocked(bool locked);

    // visible = not (asleep or inactive or locked); publishes, traces and resumes only on a change.
    void recompute();

private:
    std::vector<std::function<void()>> m_onResume;
    bool m_screensAsleep = false;
    bool m_sessionInactive = false;
    bool m_locked = false;
};

} // namespace vesk
