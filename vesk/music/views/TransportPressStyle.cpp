#include "vesk/music/views/TransportPressStyle.h"

#include "vesk/island/views/VeskPressStyle.h"

namespace vesk {

TransportPressStyle::TransportPressStyle(AnimationEngine* engine) : m_press(engine, 0)
{
    m_press.onChange = [this](double) {
        if (onChange)
            onChange();
    };
}

void TransportPressStyle::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    // The same springs as the island's own press style.
    m_press.animateTo(pressed ? 1 : 0, VeskPressStyle::animation(pressed, VeskMotion::display().reduceMotion()));
}

} // namespace vesk
