#pragma once

#include "vesk/island/views/IslandViews.h"
#include "vesk/music/views/MusicUI.h"

namespace vesk {

// The island views of the music kind, as one set the composition root merges into the island's
// views: pill, wings, wing glyph, detail and its surface, and the compact strip's spectrum and art.
namespace MusicViews {

IslandViewSet viewSet(const MusicUI::Environment& env);

} // namespace MusicViews

} // namespace vesk
