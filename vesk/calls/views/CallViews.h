#pragma once

#include "vesk/calls/views/CallUI.h"
#include "vesk/island/views/IslandViews.h"

namespace vesk {

// The island views of the call kind, as one set the composition root merges into the island's
// views: pill, wings, wing glyph, detail card and its surface.
namespace CallViews {

IslandViewSet viewSet(const CallUI::Environment& env);

} // namespace CallViews

} // namespace vesk
