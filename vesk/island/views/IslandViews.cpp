/*
 * Collects the view factories of several areas into one table indexed by activity kind, one set of
 * surface views and one of compact parts. Merges add up: each fills only the members it brings,
 * and where two bring the same member the later one wins.
 */
#include "vesk/island/views/IslandViews.h"

namespace vesk {

namespace {

template <typename Factory> void takeIfSet(Factory& slot, Factory& offered)
{
    if (offered)
        slot = std::move(offered);
}

} // namespace

IslandViews::IslandViews() : m_compactParts(IslandCompact::defaultParts()) { }

void IslandViews::merge(IslandViewSet set)
{
    for (auto& [kind, views] : set.kinds) {
        // The kind's numeric value is the index, so it must lie below allActivityKinds.size().
        ActivityKindViews& slot = m_kinds[std::size_t(kind)];
        takeIfSet(slot.compactWings, views.compactWings);
        takeIfSet(slot.wingGlyph, views.wingGlyph);
        takeIfSet(slot.detailView, views.detailView);
        takeIfSet(slot.pillContent, views.pillContent);
        takeIfSet(slot.detailSurface, views.detailSurface);
        takeIfSet(slot.missedCompact, views.missedCompact);
        takeIfSet(slot.missedGlyph, views.missedGlyph);
    }
    SurfaceViews& s = m_surfaces;
    takeIfSet(s.volumeHUD, set.surfaces.volumeHUD);
    takeIfSet(s.copiedHUD, set.surfaces.copiedHUD);
    takeIfSet(s.home, set.surfaces.home);
    takeIfSet(s.dropApproach, set.surfaces.dropApproach);
    takeIfSet(s.dropZones, set.surfaces.dropZones);
    IslandCompact::Parts& p = m_compactParts;
    takeIfSet(p.spectrum, set.compactParts.spectrum);
    takeIfSet(p.art, set.compactParts.art);
    takeIfSet(p.recordingDot, set.compactParts.recordingDot);
    takeIfSet(p.averageColor, set.compactParts.averageColor);
}

const IslandViews& IslandViews::defaults()
{
    // Built on first use and shared afterwards; it still holds the default compact parts set by
    // the constructor.
    static const IslandViews none;
    return none;
}

} // namespace vesk
