#include "vesk/music/views/HoverBrighten.h"

#include "vesk/island/motion/VeskMotion.h"

#include <algorithm>

namespace vesk {

HoverBrighten::HoverBrighten(double base, AnimationEngine* engine) : m_base(base), m_raise(engine, 0)
{
    m_raise.onChange = [this](double) {
        if (onChange)
            onChange();
    };
}

void HoverBrighten::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_raise.animateTo(hovering ? 1 : 0, Animation::easeOut(0.15));
}

double HoverBrighten::opacity() const
{
    const double raised = std::min(1.0, m_base + 0.3);
    return m_base + (raised - m_base) * m_raise.value();
}

} // namespace vesk
