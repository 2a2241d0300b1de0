#include "vesk/core/HomeModel.h"

namespace vesk {

void HomeModel::close()
{
    m_isOpen.set(false);
}

} // namespace vesk
