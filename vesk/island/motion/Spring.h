#pragma once

namespace vesk {

// A damped spring: mass, stiffness and damping. The response form (response in seconds, damping
// fraction) describes the same spring with mass 1.
struct SpringParameters {
    double mass = 1;
    double stiffness = 100;
    double damping = 20;

    static constexpr SpringParameters physical(double mass, double stiffness, double damping)
    {
        return {mass, stiffness, damping};
    }
    static constexpr SpringParameters response(double response, double dampingFraction)
    {
        constexpr double twoPi = 6.283185307179586;
        return {1.0, (twoPi / response) * (twoPi / response), 2.0 * twoPi * dampingFraction / response};
    }

    // 2π·√(m/k) and c / (2·√(k·m)).
    double responseTime() const;
    double dampingRatio() const;

    bool operator==(const SpringParameters&) const = default;
};

// Position and velocity of a value moved by a spring.
struct SpringState {
    double value = 0;
    double velocity = 0;

    bool operator==(const SpringState&) const = default;
};

// Moves `state` toward `target` for `seconds` along the exact solution of the spring, so large or
// uneven steps never make it unstable. Retargeting is simply calling this with the new target: the
// current velocity carries over. Degenerate parameters (non-positive or not finite) jump to the
// target at rest.
SpringState stepSpring(const SpringParameters& spring, SpringState state, double target, double seconds);

// At rest: within a hair of the target and practically not moving.
bool springSettled(const SpringState& state, double target);

} // namespace vesk
