#pragma once

#include <QString>

namespace vesk {

// The first path at which no file exists: `candidate` itself, then "<base> 2.<ext>",
// "<base> 3.<ext>", ... in the same folder.
QString firstFreePath(const QString& candidate);

} // namespace vesk
