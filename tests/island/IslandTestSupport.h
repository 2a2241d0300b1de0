#pragma once

#include "vesk/island/AnimationEngine.h"

namespace vesk::test {

// An animation engine on a hand-moved clock.
struct ManualEngine {
    double now = 0;
    AnimationEngine engine{[this] { return now; }};

    // Moves the clock to `t` and runs one frame.
    void at(double t)
    {
        now = t;
        engine.tick();
    }
    // Steps frames until nothing moves (or `seconds` have passed).
    void run(double seconds = 3)
    {
        const double end = now + seconds;
        while (now < end && engine.movingCount() > 0) {
            now += 1.0 / 60;
            engine.tick();
        }
    }
    // Steps frames for `seconds`, whether or not anything moves.
    void runFor(double seconds)
    {
        const double end = now + seconds;
        while (now < end) {
            now += 1.0 / 60;
            engine.tick();
        }
    }
};

} // namespace vesk::test
