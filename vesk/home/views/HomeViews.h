#pragma once

#include "vesk/home/views/Home.h"
#include "vesk/island/views/IslandViews.h"

namespace vesk {

class AnimationEngine;

// The island views of the home panel and the clipboard, merged into the island's views at launch.
namespace HomeViews {

IslandViewSet make(AnimationEngine* engine);
// The home panel over `inputs`.
IslandViewSet makeHome(HomeUI::Home::Inputs inputs);
// Loads what the home panel's first paint needs and keeps (faces, symbol outlines), so its first
// opening doesn't load them within a frame. Once, after launch.
void warmUp();

} // namespace HomeViews

} // namespace vesk
