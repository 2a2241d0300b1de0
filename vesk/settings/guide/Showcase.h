#pragma once

#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/drawing/VeskStyle.h"
#include "vesk/onboarding/scene/ShowcaseLayer.h"
#include "vesk/settings/guide/ShowcaseScene.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <vector>

// The guide's catalogue of looping demonstration cards, and the timing curves its scenes share.
namespace vesk::Showcase {

// One card: its title (also its identity, unique across both catalogues), a short description,
// the colour of its backdrop and the scene it plays.
struct Item {
    QString title;
    QString detail;
    QColor tint;
    ShowcaseScene scene;
};

// A titled row of cards; identified by its title.
struct Shelf {
    QString title;
    std::vector<Item> items;
};

// The catalogues, built once on first use (thread-safe) and shared for the life of the process.
// The gestures' file card shows sending on only where files can be sent on.
const std::vector<Shelf>& gestureShelves(bool sendsFiles);
const std::vector<Shelf>& abilityShelves();

inline constexpr QSizeF stageSize{440, 240};
// Seconds from 1970-01-01 to the clock's reference date, 2001-01-01 00:00:00 UTC.
inline constexpr double referenceDateOffset = 978307200;

// 0 for x ≤ 0 or NaN, 1 for x > 1, else x.
double clamp01(double x);
// Starts fast and settles at 1 without overshoot; for p in [0, 1].
double ease(double p);
// 0 at p = 0, 1 at p = 1, above 1 in between (c = 1: about 1.037 at p = 2/3).
double overshoot(double p, double c);
struct Pulse {
    double level = 0; // fades in over 0.14 s from a, out over 0.16 s from b
    double out = 0;   // progress of the fade out
};
Pulse pulse(double t, double a, double b);

// The whole-number part of x, toward zero; NaN and infinities give 0 and huge values are held to
// the int range, so no float reaches an integer conversion unchecked.
int wholePart(double x);
// t wrapped into [0, duration): a clock set back or a frozen time out of range still draws a
// frame of the loop; a duration that is not positive gives 0.
double wrapTime(double t, double duration);

// The showcase palette (sRGB).
namespace Palette {
// The system colours, from the island's one palette.
inline const QColor& orange = vesk::Palette::orange();
inline const QColor& amber = vesk::Palette::amber();
inline const QColor& red = vesk::Palette::red();
inline const QColor& green = vesk::Palette::green();
inline const QColor& indigo = vesk::Palette::indigo();
inline const QColor& blue = vesk::Palette::blue();
inline const QColor& lightBlue = vesk::Palette::lightBlue();
inline const QColor& teal = vesk::Palette::mint();
inline const QColor& purple = vesk::Palette::purple();
inline const QColor& grey = vesk::Palette::grey();
QColor greyLevel(double white);
QColor white(double opacity);
QColor black(double opacity);
} // namespace Palette

// The scene shared by the pill items: an empty 150-wide notch with the pill sliding out from
// under it from 0.3 s and back from 2.5 s.
ShowcaseLayer pillScene(const PillContent& content, double t);

} // namespace vesk::Showcase
