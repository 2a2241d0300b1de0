#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <functional>

namespace vesk {

// A faint control that comes forward under the pointer: drawn at opacity `base`, raised to
// `base` + 0.3 (at most 1) while hovered, with a 0.15 s ease-out.
class HoverBrighten final {
public:
    explicit HoverBrighten(double base, AnimationEngine* engine = nullptr);

    void setHovering(bool hovering);
    bool isHovering() const { return m_hovering; }
    double opacity() const;

    std::function<void()> onChange;

private:
    double m_base;
    bool m_hovering = false;
    AnimatedValue m_raise;
};

} // namespace vesk
