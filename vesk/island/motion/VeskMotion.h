#pragma once

#include "vesk/island/motion/Spring.h"
#include "vesk/platform/DisplayOptions.h"

#include <QObject>
#include <QPointer>

namespace vesk {

// One animation of the shared catalogue: a spring, or a timing curve of a fixed duration; either
// may start after a delay.
struct Animation {
    enum class Kind { spring, easeInOut, easeIn, easeOut, linear };

    Kind kind = Kind::spring;
    SpringParameters spring{};
    double duration = 0; // curves only
    double delay = 0;

    static constexpr Animation springWith(SpringParameters p) { return {Kind::spring, p, 0, 0}; }
    static constexpr Animation easeInOut(double seconds) { return {Kind::easeInOut, {}, seconds, 0}; }
    static constexpr Animation easeIn(double seconds) { return {Kind::easeIn, {}, seconds, 0}; }
    static constexpr Animation easeOut(double seconds) { return {Kind::easeOut, {}, seconds, 0}; }
    static constexpr Animation linear(double seconds) { return {Kind::linear, {}, seconds, 0}; }
    constexpr Animation delayed(double seconds) const
    {
        Animation a = *this;
        a.delay = seconds;
        return a;
    }

    bool operator==(const Animation&) const = default;
};

// Progress of a timing curve: t from 0 to 1 in, eased fraction out (CSS/Core Animation control
// points: ease in-out (0.42, 0, 0.58, 1), ease in (0.42, 0, 1, 1), ease out (0, 0, 0.58, 1)).
double curveProgress(Animation::Kind kind, double t);

// The shared catalogue of animations and the user's display options.
namespace VeskMotion {

inline constexpr Animation standard = Animation::springWith(SpringParameters::physical(1, 241, 28));
inline constexpr Animation contentIn = Animation::springWith(SpringParameters::physical(1, 137, 21));
inline constexpr Animation pillSwap = Animation::springWith(SpringParameters::physical(1, 170, 23));
inline constexpr Animation expand = Animation::springWith(SpringParameters::physical(1, 126, 22.4));
inline constexpr Animation press = Animation::springWith(SpringParameters::physical(0.8, 1361, 53));
inline constexpr Animation release = Animation::springWith(SpringParameters::physical(1, 300, 18));
inline constexpr Animation emerge = Animation::springWith(SpringParameters::response(0.42, 0.68));
inline constexpr Animation settle = Animation::springWith(SpringParameters::response(0.34, 0.92));
inline constexpr Animation detail = expand;
inline constexpr Animation surface = standard;
inline constexpr Animation hover = standard;
inline constexpr Animation reduced = Animation::easeInOut(0.16);
inline constexpr Animation listChange = Animation::easeInOut(0.42);
inline constexpr Animation tabSelect = Animation::springWith(SpringParameters::response(0.55, 0.76));
inline constexpr Animation tabOut = Animation::easeOut(0.12);
inline constexpr Animation tabIn = standard.delayed(0.07);
// The floating player's pull: an interactive spring (response 0.3 s, damping fraction 0.82).
inline constexpr Animation pull = Animation::springWith(SpringParameters::response(0.3, 0.82));

// The user's wish for less motion and less transparency, as the desktop's own switches say
// (animations off, high contrast). Both read the followed options at the moment of use; with none
// followed both are off. `changed` tells views that hold a running animation or a painted glass.
class AccessibilityDisplay final : public QObject {
    Q_OBJECT
public:
    bool reduceMotion() const;
    bool reduceTransparency() const;
    // Follows `options` (not owned; may be null) from now on, announcing the switch.
    void follow(DisplayOptions* options);
    DisplayOptions* followed() const { return m_options; }

signals:
    void changed();

private:
    QPointer<DisplayOptions> m_options;
    QMetaObject::Connection m_connection;
};

// The one shared instance.
AccessibilityDisplay& display();

// `animation`, or `reduced` while motion is reduced.
Animation choose(const Animation& animation, bool reduceMotion);
Animation choose(const Animation& animation);

} // namespace VeskMotion

} // namespace vesk
