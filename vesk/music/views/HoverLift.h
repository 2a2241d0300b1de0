#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <functional>

namespace vesk {

// A control that rises toward the pointer: while hovered its content is scaled by `scale` about
// its centre and brightened by 0.06, with the hover spring (a 0.16 s ease under reduced motion).
class HoverLift final {
public:
    explicit HoverLift(double scale, AnimationEngine* engine = nullptr);

    void setHovering(bool hovering);
    bool isHovering() const { return m_hovering; }
    double scale() const { return 1.0 + (m_scale - 1.0) * m_lift.value(); }
    double brightness() const { return 0.06 * m_lift.value(); }

    std::function<void()> onChange;

private:
    double m_scale;
    bool m_hovering = false;
    AnimatedValue m_lift;
};

} // namespace vesk
