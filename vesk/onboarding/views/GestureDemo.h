#pragma once

#include "vesk/island/motion/VeskMotion.h"
#include "vesk/onboarding/scene/ShowcaseLayer.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// The small looping picture above a tour card's title: a miniature island on a dark card acting
// out one gesture. It is a cycle of phases; each phase is a scene description (the guide's layer
// values, drawn by the same painter), and entering a phase animates every number that differs from
// the phase before. Pure values: the view (GestureDemoView) owns the clock.
namespace GestureDemo {

struct Kind {
    enum class Case { pill, click, swipeSideways, swipeUp, swipeDown, dragOut, dropFiles, timer, allSet, tease };
    Case which = Case::click;
    // `pill` only.
    QString symbol;
    QColor tint;
    QString title;

    static Kind of(Case c) { return Kind{c, {}, {}, {}}; }
    static Kind pill(QString symbol, QColor tint, QString title) { return Kind{Case::pill, symbol, tint, title}; }
    // "tease", "click", "swipeSideways", … ; none for other names.
    static std::optional<Kind> named(const QString& name);
    bool operator==(const Kind&) const = default;
};

struct Sample {
    QString symbol;
    QColor tint;
    QString title;
};
// The six pills `tease` shows in turn, built once.
const std::vector<Sample>& teaseSamples();

// Every timing of a phase runs at this share of its nominal speed.
inline constexpr double speed = 0.62;

int phaseCount(const Kind& kind);
// The phase Reduce Motion shows.
int stillPhase(const Kind& kind);
// The animation that enters `phase`, already slowed to `speed`.
Animation entering(const Kind& kind, int phase);
// How long that animation runs: a curve's duration, or the time its spring takes to settle.
double enteringDuration(const Kind& kind, int phase);
// One pass through every phase.
double loopDuration(const Kind& kind);

// The whole demo (card, notch and actors) at rest in `phase`, framed to `size`.
ShowcaseLayer phase(const Kind& kind, int phase, QSizeF size, QSizeF notchSize);
// The demo `elapsed` seconds after the loop started: the phase being entered and how far.
struct Moment {
    int from = 0;
    int to = 0;
    double progress = 0; // eased; springs may pass 1
};
Moment momentAt(const Kind& kind, double elapsed);
ShowcaseLayer frame(const Kind& kind, double elapsed, QSizeF size, QSizeF notchSize);

// Numbers of `a` moved toward `b` by p (p = 1 gives `b`); texts, symbols and colours are `b`'s.
// Trees of different shapes give `b`.
ShowcaseLayer mix(const ShowcaseLayer& a, const ShowcaseLayer& b, double p);

} // namespace GestureDemo

} // namespace vesk
