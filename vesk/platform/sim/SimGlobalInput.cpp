#include "vesk/platform/sim/SimGlobalInput.h"

namespace vesk {

void SimGlobalInput::moveTo(const QPointF& location)
{
    m_location = location;
    emit pointerMoved(location);
}

void SimGlobalInput::press(Qt::MouseButton button, bool overOwnWindow)
{
    const Qt::MouseButtons before = m_buttons;
    m_buttons |= button;
    if (m_buttons != before)
        emit buttonsChanged(m_buttons);
    if (!overOwnWindow)
        emit mouseDownOutside(button, m_location);
}

void SimGlobalInput::release(Qt::MouseButton button)
{
    const Qt::MouseButtons before = m_buttons;
    m_buttons &= ~Qt::MouseButtons(button);
    if (m_buttons != before)
        emit buttonsChanged(m_buttons);
}

} // namespace vesk
