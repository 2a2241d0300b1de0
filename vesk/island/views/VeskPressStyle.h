#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <functional>

namespace vesk {

// The press-scale look of the island's buttons: the label shrinks to 0.97 about its centre while
// pressed, with the press spring on the way down and the release spring on the way back; with
// reduced motion both are a 0.16 s ease.
class VeskPressStyle final {
public:
    explicit VeskPressStyle(AnimationEngine* engine = nullptr);

    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    // The label's scale now.
    double scale() const { return 1.0 - 0.03 * m_press.value(); }

    // The animation toward the pressed (or released) state.
    static Animation animation(bool pressed, bool reduceMotion);

    // Called on every change of the scale.
    std::function<void()> onChange;

private:
    bool m_pressed = false;
    AnimatedValue m_press;
};

} // namespace vesk
