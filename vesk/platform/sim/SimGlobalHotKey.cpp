#include "vesk/platform/sim/SimGlobalHotKey.h"

#include <algorithm>

namespace vesk {

int SimGlobalHotKey::registerHotKey(const HotKeyCombination& combination)
{
    ++m_registerCalls;
    m_registered.reset();
    if (std::find(m_heldElsewhere.begin(), m_heldElsewhere.end(), combination) != m_heldElsewhere.end())
        return taken;
    m_registered = combination;
    return ok;
}

void SimGlobalHotKey::unregisterHotKey()
{
    ++m_unregisterCalls;
    m_registered.reset();
}

void SimGlobalHotKey::press(const HotKeyCombination& combination)
{
    if (m_registered == combination)
        emit pressed();
}

} // namespace vesk
