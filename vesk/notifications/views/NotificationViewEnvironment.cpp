/*
 * Answers whether to reduce motion, preferring the environment's own function to the shared
 * display option.
 */
#include "vesk/notifications/views/NotificationViewEnvironment.h"

#include "vesk/island/motion/VeskMotion.h"

namespace vesk {

bool NotificationViewEnvironment::motionReduced() const
{
    return reduceMotion ? reduceMotion() : VeskMotion::display().reduceMotion();
}

std::function<bool()> NotificationViewEnvironment::motionReducedQuery() const
{
    // Captures a copy of the function and not this, so the query can outlive the environment.
    return [own = reduceMotion] { return own ? own() : VeskMotion::display().reduceMotion(); };
}

} // namespace vesk
