#pragma once

#include "vesk/settings/guide/Showcase.h"

namespace vesk {

// The scenes' timing notation at one scene time t: E eases from a over d, O overshoots with
// strength c, P is a pulse's level, Lin runs linearly. Sums of them stay unclamped.
struct ShowcaseTiming {
    double t = 0;

    double E(double a, double d) const { return Showcase::ease(Showcase::clamp01((t - a) / d)); }
    double O(double a, double d, double c) const { return Showcase::overshoot((t - a) / d, c); }
    double P(double a, double b) const { return Showcase::pulse(t, a, b).level; }
    double Lin(double a, double d) const { return Showcase::clamp01((t - a) / d); }
    // a ≤ t < b
    bool within(double a, double b) const { return t >= a && t < b; }
};

} // namespace vesk
