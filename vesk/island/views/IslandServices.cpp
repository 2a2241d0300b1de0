/*
 * Hands the scheduler and the optional session to the members using them.
 */
#include "vesk/island/views/IslandServices.h"

namespace vesk {

IslandServices::IslandServices(Scheduler& timing, SessionEvents* session)
    : scheduler(timing)
    , visibility(session)
    , cardSwipe(timing)
{ }

} // namespace vesk
