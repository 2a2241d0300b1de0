/*
 * Refuses commands for providers without handling of their own; with no completion, it does
 * nothing.
 */
#include "vesk/core/CapabilityProvider.h"

namespace vesk {

void CapabilityProvider::perform(const SystemCommand& command, CommandCompletion done)
{
    if (done)
        done(CommandResult::unsupported(id() + QStringLiteral(" does not handle ") + title(capabilityFor(command))));
}

} // namespace vesk
