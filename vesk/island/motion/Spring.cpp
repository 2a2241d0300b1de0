/*
 * Advances a damped spring in closed form. stepSpring works on the displacement from the target,
 * picks the formula that suits the damping ratio and returns the new value and velocity. Nothing
 * is stored here, so the caller feeds each result into the next step and asks springSettled when
 * to stop.
 */
#include "vesk/island/motion/Spring.h"

#include <cmath>

namespace vesk {

double SpringParameters::responseTime() const
{
    return 2.0 * M_PI * std::sqrt(mass / stiffness);
}

double SpringParameters::dampingRatio() const
{
    return damping / (2.0 * std::sqrt(stiffness * mass));
}

SpringState stepSpring(const SpringParameters& spring, SpringState state, double target, double seconds)
{
    const bool sane = std::isfinite(spring.mass) && std::isfinite(spring.stiffness) && std::isfinite(spring.damping)
                      && spring.mass > 0 && spring.stiffness > 0 && spring.damping >= 0 && std::isfinite(target)
                      && std::isfinite(state.value) && std::isfinite(state.velocity);
    if (!sane)
        return {std::isfinite(target) ? target : 0.0, 0.0};
    // Written as a negation so that a NaN time also leaves the state unchanged.
    if (!(seconds > 0))
        return state;

    // Displacement from the target, d'' = -ω0² d - 2ζω0 d', solved exactly over `seconds`.
    const double w0 = std::sqrt(spring.stiffness / spring.mass);
    const double zeta = spring.damping / (2.0 * std::sqrt(spring.stiffness * spring.mass));
    const double d0 = state.value - target;
    const double v0 = state.velocity;
    const double t = seconds;
    double d = 0;
    double v = 0;
    // Near critical damping wd and r2 - r1 approach zero, and the other two branches divide by
    // them.
    if (std::abs(zeta - 1.0) < 1e-6) {
        const double e = std::exp(-w0 * t);
        const double b = v0 + w0 * d0;
        d = (d0 + b * t) * e;
        v = (b - w0 * (d0 + b * t)) * e;
    } else if (zeta < 1.0) {
        // Swings at wd inside a decaying envelope: mass 1, stiffness 100 and damping 10 give w0 =
        // 10, zeta = 0.5 and wd of about 8.66.
        const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
        const double a = zeta * w0;
        const double e = std::exp(-a * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        const double b = (v0 + a * d0) / wd;
        d = e * (d0 * c + b * s);
        v = e * ((b * wd - a * d0) * c - (d0 * wd + a * b) * s);
    } else {
        const double root = std::sqrt(zeta * zeta - 1.0);
        const double r1 = -w0 * (zeta - root);
        const double r2 = -w0 * (zeta + root);
        // c1 and c2 meet the start conditions: c1 + c2 = d0 and c1 * r1 + c2 * r2 = v0.
        const double c2 = (v0 - r1 * d0) / (r2 - r1);
        const double c1 = d0 - c2;
        const double e1 = std::exp(r1 * t);
        const double e2 = std::exp(r2 * t);
        d = c1 * e1 + c2 * e2;
        v = c1 * r1 * e1 + c2 * r2 * e2;
    }
    return {target + d, v};
}

bool springSettled(const SpringState& state, double target)
{
    // Both tests are needed: a value swinging through its target is close to it but still fast.
    return std::abs(state.value - target) < 1e-3 && std::abs(state.velocity) < 1e-2;
}

} // namespace vesk
