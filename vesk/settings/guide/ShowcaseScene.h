#pragma once

#include "vesk/onboarding/scene/ShowcaseLayer.h"

#include <functional>

namespace vesk {

// One looping animation: its loop length in seconds, the extra magnification of its stage, and
// the pure function from the scene time (0 ≤ t < duration) to the description of the 440 × 240
// stage. `draw` reads nothing but t and the constants it captured.
struct ShowcaseScene {
    double duration = 3.4;
    double zoom = 1;
    std::function<ShowcaseLayer(double t)> draw;
};

} // namespace vesk
