#pragma once

#include <QPointF>

namespace vesk {

// Synthesised left-button clicks, for a control that can only be pressed where it is drawn (a call
// alert read from its picture). Main thread.
class PointerClicks {
public:
    virtual ~PointerClicks() = default;
    // Moves the pointer to `point` (global accessibility coordinates: top-left origin, y down),
    // presses and releases the left button there and puts the pointer back where it was. Answers
    // whether the click was delivered.
    virtual bool click(QPointF point) = 0;
};

} // namespace vesk
