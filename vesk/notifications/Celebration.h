#pragma once

#include "vesk/island/drawing/PillContent.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// Festive occasions found in a message, their colours, and the particle scenes drawn over a pill or
// a card. Every particle is a pure function of its index and the time, so a frame is computed from
// scratch and nothing is stored between frames.
namespace vesk::Celebration {

// The occasion a message celebrates; none while "messages.celebrations" is off.
std::optional<Kind> detect(const QString& text);
QColor tint(Kind kind);

// The fixed hash behind every random-looking value: in 0…1, the same in every frame.
double hash(double seed);

// One thing to draw, in the canvas's coordinates (y down).
struct DrawItem {
    enum class Shape { roundedRect, circle, ellipse, glyph };
    Shape shape = Shape::circle;
    QPointF center;
    QSizeF size;          // shapes; a glyph's text is centred on `center` at `pointSize`
    double rotation = 0;  // radians, rounded rectangles only
    double cornerRadius = 0;
    double blur = 0;
    QColor color;
    double opacity = 0;
    QString glyph;
    double pointSize = 0;
};

// The kind's scene at `t` seconds on a W × H canvas at intensity `a`.
std::vector<DrawItem> scene(Kind kind, double t, double width, double height, double a, bool loops);

// One whole frame: nothing once a one-shot overlay has run its 4.2 s; a looping overlay draws inside
// a capsule, a one-shot one inside its rectangle, fading over its last second and ramping up over its
// first 0.3 s.
struct Frame {
    bool capsule = false;
    double intensity = 0;
    std::vector<DrawItem> items;
};
inline constexpr double oneShotSeconds = 4.2;
std::optional<Frame> frame(Kind kind, double t, double width, double height, double strength, bool loops);
double intensity(double t, double strength, bool loops);

} // namespace vesk::Celebration
