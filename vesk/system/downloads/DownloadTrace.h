#pragma once

#include <QString>

// Named trace events of the download activity.
namespace vesk::Trace {

// "download: " + the action's first non-empty piece between colons.
void download(const QString& actionID);

} // namespace vesk::Trace
