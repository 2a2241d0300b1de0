#pragma once

#include <QPainterPath>

class QPainter;

namespace vesk {

// The translucent card background that list rows share (download rows, the home panel's cards):
// a faint white gradient behind the content and a thin gradient rim over it, both inside the
// given shape, so the content's size never changes.
struct GlassTile {
    QPainterPath shape;

    // Behind the content: the shape filled top to bottom from white 10 % to white 5.5 %.
    void paintBackground(QPainter& painter) const;
    // Over the content: a 0.6-point border kept inside the shape, white 30 % at the top to 8 %.
    void paintBorder(QPainter& painter) const;
};

} // namespace vesk
