#pragma once

#include "vesk/core/Clock.h"
#include "vesk/island/views/IslandViews.h"

namespace vesk {

class AnimationEngine;
class ArtworkStore;
class DownloadList;
class FileTray;

// The island views of downloads and the file tray, as one set the composition root merges into
// the island's views: the download batch, the tray activity and the two drop surfaces.
namespace DownloadViews {

struct Context {
    const DownloadList* list = nullptr; // required
    const FileTray* tray = nullptr;     // none: the tray activity shows no detail
    Clock clock = systemClock();
    AnimationEngine* engine = nullptr;
    ArtworkStore* artwork = nullptr;
    bool sendsFiles = false; // the shelf offers "AirDrop all" only where files can be sent on
};

IslandViewSet viewSet(const Context& context);

} // namespace DownloadViews

} // namespace vesk
