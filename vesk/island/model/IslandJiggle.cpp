/*
 * Holds one shared instance, created on the first call.
 */
#include "vesk/island/model/IslandJiggle.h"

namespace vesk {

IslandJiggle& IslandJiggle::center()
{
    static IslandJiggle instance;
    return instance;
}

} // namespace vesk
