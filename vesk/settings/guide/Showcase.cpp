/*
 * Supplies the timing curves, number guards and colours that the looping scenes are built from,
 * and the shared pill scene. Scenes are functions of time alone: clamp01() turns a time span into
 * progress, and ease() or overshoot() shapes it.
 */
#include "vesk/settings/guide/Showcase.h"

#include "vesk/settings/guide/ShowcaseParts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk::Showcase {

double clamp01(double x)
{
    if (!(x > 0)) // NaN too
        return 0;
    return x > 1 ? 1 : x;
}

double ease(double p)
{
    // The divisor is the numerator at p = 1, which is 1 - 7e^-6, so the curve ends at 1. p is not
    // clamped here.
    return (1 - std::exp(-6 * p) * (1 + 6 * p)) / 0.9826487347633355;
}

double overshoot(double p, double c)
{
    const double u = clamp01(p) - 1;
    return 1 + (c + 1) * u * u * u + c * u * u;
}

Pulse pulse(double t, double a, double b)
{
    const double pa = clamp01((t - a) / 0.14);
    const double pb = clamp01((t - b) / 0.16);
    return {ease(pa) - ease(pb), ease(pb)};
}

int wholePart(double x)
{
    if (!std::isfinite(x))
        return 0;
    // Both int limits are exact as doubles, so the clamped value always fits.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return int(std::trunc(std::clamp(x, lo, hi)));
}

double wrapTime(double t, double duration)
{
    if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(t))
        return 0;
    // fmod keeps the sign of t: with a duration of 4, -1 gives -1 and becomes 3.
    double r = std::fmod(t, duration);
    if (r < 0)
        r += duration;
    return r >= duration ? 0 : r; // a tiny negative remainder can round up to the duration
}

namespace Palette {
QColor greyLevel(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}
QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}
} // namespace Palette

ShowcaseLayer pillScene(const PillContent& content, double t)
{
    using namespace ShowcaseParts;
    // Rises from 0 at 0.3 s to 1 at 0.76 s, peaking near 1.037 at about 0.61 s, and is back at 0
    // by 2.82 s.
    const double k = overshoot((t - 0.3) / 0.46, 1) - ease(clamp01((t - 2.5) / 0.32));
    ShowcaseLayer stage = ShowcaseLayer::group(QRectF(QPointF(0, 0), stageSize));
    stage.children.push_back(topCentre(PillOut{content, k}.layer()));
    stage.children.push_back(topCentre(Notch{150, 28, 11, {}}.layer()).named("notch"));
    return stage;
}

} // namespace vesk::Showcase
