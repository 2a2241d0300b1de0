/*
 * Supplies the real clock, which reads local time on each call.
 */
#include "vesk/core/Clock.h"

namespace vesk {

Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

} // namespace vesk
