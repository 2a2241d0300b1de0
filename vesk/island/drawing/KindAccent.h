#pragma once

#include "vesk/core/ActivityKind.h"

#include <QColor>

namespace vesk {

// The accent colour of each activity kind (sRGB, full opacity). The island derives its ambient tint
// from it; cards of other areas tint with it. Screenshot and recording share the palette's indigo,
// battery and file tray its blue.
QColor accent(ActivityKind kind);

} // namespace vesk
