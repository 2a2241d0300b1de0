/*
 * Fills one set of view factories for the download batch, the file tray and the two drop surfaces.
 * viewSet copies the context's members into lambdas, and widgets come into being only when one of
 * those lambdas is called. The captures are raw pointers, so the list, tray and engine have to
 * outlive the returned set.
 */
#include "vesk/system/views/DownloadViews.h"

#include "vesk/system/views/DownloadUI.h"
#include "vesk/system/views/TrayUI.h"

namespace vesk::DownloadViews {

IslandViewSet viewSet(const Context& c)
{
    IslandViewSet set;
    const DownloadList* list = c.list;
    const Clock clock = c.clock;
    AnimationEngine* engine = c.engine;

    ActivityKindViews download;
    download.wingGlyph = [](const ActivityViewInput& in) { return std::make_unique<DownloadUI::WingGlyph>(in); };
    download.detailView = [list, clock, engine](const ActivityViewInput& in, const ActivityViewActions& actions) {
        return std::make_unique<DownloadUI::Detail>(in, actions, *list, clock, engine);
    };
    download.pillContent = &DownloadUI::pillContent;
    // Reads the list on each call and ignores the activity and the level, so the surface follows
    // the downloads held at that moment.
    download.detailSurface = [list](const Activity&, int) { return DownloadUI::detailLayout(*list); };
    set.kinds[ActivityKind::download] = std::move(download);

    const TrayUI::Environment env{c.engine, c.artwork};
    const FileTray* tray = c.tray;
    const bool sends = c.sendsFiles;
    ActivityKindViews fileTray;
    fileTray.compactWings = [](const ActivityViewInput& in) { return std::make_unique<TrayUI::CompactWings>(in); };
    // The return type is spelled out because the branches return nullptr and a pointer to Shelf,
    // from which no common type can be deduced.
    fileTray.detailView = [tray, env, sends](const ActivityViewInput& in,
                                             const ActivityViewActions& actions) -> std::unique_ptr<ActivityView> {
        if (!tray)
            return nullptr;
        return std::make_unique<TrayUI::Shelf>(in, actions, *tray, env, sends);
    };
    set.kinds[ActivityKind::fileTray] = std::move(fileTray);

    set.surfaces.dropApproach = [engine](const SurfaceViewInput& in) {
        return std::make_unique<TrayUI::ApproachWings>(in, engine);
    };
    set.surfaces.dropZones = [engine](const SurfaceViewInput& in, const DropActions& drop) {
        return std::make_unique<TrayUI::Zones>(in, drop, engine);
    };
    return set;
}

} // namespace vesk::DownloadViews
