#pragma once

#include "vesk/core/SystemEventCommand.h"

#include <functional>

namespace vesk {

// Where controllers send system commands: the composition root runs them through the capability
// registry and answers through the completion (with "app shutting down" once it is gone).
using CommandRoute = std::function<void(const SystemCommand& command, CommandCompletion done)>;

} // namespace vesk
