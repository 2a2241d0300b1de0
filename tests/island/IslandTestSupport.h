#pragma once

#include "vesk/core/Activity.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QDateTime>

#include <optional>

namespace vesk::test {

// An activity as the island's views see it: titled with its identifier, with the "timer" symbol;
// the category and creation date only when given.
inline Activity islandActivity(const QString& id, ActivityKind kind, ActivityState state = ActivityState::active,
                               std::optional<ActivityCategory> category = std::nullopt,
                               std::optional<QDateTime> createdAt = std::nullopt)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    if (category)
        a.category = *category;
    a.title = id;
    a.icon = QStringLiteral("timer");
    a.state = state;
    if (createdAt)
        a.createdAt = *createdAt;
    return a;
}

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
