#pragma once

#include "vesk/core/Trace.h"

// Named trace events of the application shell.
namespace vesk::Trace {

void launched(const QString& bundleIdentifier, const QString& versionText);

} // namespace vesk::Trace
