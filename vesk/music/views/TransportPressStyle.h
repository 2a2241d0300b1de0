#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <functional>

namespace vesk {

// The transport buttons' press: the white label shrinks to 0.86 while pressed, over a white circle
// (14 % opacity) that grows from 0.7 to full size; the whole circle is the hit area. Pressing uses
// the press spring, releasing the release spring, and reduced motion a 0.16 s ease.
class TransportPressStyle final {
public:
    explicit TransportPressStyle(AnimationEngine* engine = nullptr);

    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    double labelScale() const { return 1.0 - 0.14 * m_press.value(); }
    double circleScale() const { return 0.7 + 0.3 * m_press.value(); }
    double circleOpacity() const { return 0.14 * m_press.value(); }

    std::function<void()> onChange;

private:
    bool m_pressed = false;
    AnimatedValue m_press;
};

} // namespace vesk
