#include "vesk/platform/sim/SimGlobalInput.h"

namespace vesk {

void SimGlobalInput::moveTo(const QPointF& location)
{
    m_location = location;
    emit pointerMoved(location);
}

void SimGlobalInput::press(Qt::MouseButton button, bool overOwnWindow)
{
    m_buttons |= button;
    if (!overOwnWindow)
        emit mouseDownOutside(button, m_location);
}

void SimGlobalInput::release(Qt::MouseButton button)
{
    m_buttons &= ~Qt::MouseButtons(button);
}

} // namespace vesk
