/*
 * Turns a pressed flag into an animated progress value and passes its changes on to the owner's
 * callback, ignoring a repeated state so that an animation under way is not restarted.
 */
#include "vesk/island/views/VeskPressStyle.h"

namespace vesk {

VeskPressStyle::VeskPressStyle(AnimationEngine* engine) : m_press(engine, 0)
{
    m_press.onChange = [this](double) {
        if (onChange)
            onChange();
    };
}

void VeskPressStyle::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_press.animateTo(pressed ? 1 : 0, animation(pressed, VeskMotion::display().reduceMotion()));
}

Animation VeskPressStyle::animation(bool pressed, bool reduceMotion)
{
    if (reduceMotion)
        return VeskMotion::reduced;
    return pressed ? VeskMotion::press : VeskMotion::release;
}

} // namespace vesk
