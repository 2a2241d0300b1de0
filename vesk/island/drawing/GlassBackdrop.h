#pragma once

#include <QPainterPath>

class QPainter;
class QRectF;

namespace vesk {

// The glass backdrop of small controls (the timer tab's chips and start button, the clear buttons
// of cards): a faint white fill behind the control and a thin gradient rim over it, inside the
// shape. Without system glass there is no tinted material, so a tint has nothing to colour.
struct GlassBackdrop {
    QPainterPath shape;

    // The round form (`glassCircle`): the circle inscribed in `bounds`.
    static GlassBackdrop circle(const QRectF& bounds);

    // Behind the control: the shape filled with white at 9 %.
    void paintBackground(QPainter& painter) const;
    // Over the control: a 0.6-point border kept inside the shape, white 30 % at the top to 8 %.
    void paintBorder(QPainter& painter) const;
};

} // namespace vesk
