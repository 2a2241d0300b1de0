#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/onboarding/views/GestureDemo.h"

#include <functional>

namespace vesk {

// Plays one gesture demo for a view that draws it: while playing, a frame is scheduled at the
// display rate and `onFrame` asks the view to repaint; stop() (the view hid) schedules nothing
// more. Under Reduce Motion it shows the still phase and schedules nothing. Every start() begins
// the loop at its first phase.
class GestureDemoPlayer final {
public:
    static constexpr QSizeF demoSize{240, 112};
    static constexpr QSizeF notchSize{74, 16};
    static constexpr double frameInterval = 1.0 / 60;

    // `seconds` is a monotonic clock; `reduceMotion` is asked at every frame.
    GestureDemoPlayer(GestureDemo::Kind kind, Scheduler& scheduler, std::function<double()> seconds,
                      std::function<bool()> reduceMotion);
    GestureDemoPlayer(const GestureDemoPlayer&) = delete;
    GestureDemoPlayer& operator=(const GestureDemoPlayer&) = delete;

    const GestureDemo::Kind& kind() const { return m_kind; }
    // (Re)starts from the first phase; the still phase under Reduce Motion.
    void start();
    void stop();
    bool isPlaying() const { return m_frame.isPending(); }
    // The description to draw now.
    ShowcaseLayer scene() const;

    std::function<void()> onFrame;

private:
    bool reduced() const { return m_reduceMotion && m_reduceMotion(); }
    void tick();

    GestureDemo::Kind m_kind;
    Scheduler& m_scheduler;
    std::function<double()> m_seconds;
    std::function<bool()> m_reduceMotion;
    double m_start = 0;
    ScheduledWork m_frame;
};

} // namespace vesk
