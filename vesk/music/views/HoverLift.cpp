#include "vesk/music/views/HoverLift.h"

#include "vesk/island/motion/VeskMotion.h"

namespace vesk {

HoverLift::HoverLift(double scale, AnimationEngine* engine) : m_scale(scale), m_lift(engine, 0)
{
    m_lift.onChange = [this](double) {
        if (onChange)
            onChange();
    };
}

void HoverLift::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_lift.animateTo(hovering ? 1 : 0, VeskMotion::choose(VeskMotion::hover));
}

} // namespace vesk
