#pragma once

#include "vesk/core/ActivityKind.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/island/views/CompactContent.h"
#include "vesk/island/views/IslandSurfaceView.h"

#include <array>
#include <map>

namespace vesk {

// What one area brings to the island: the views of the activity kinds it owns, the surface views
// and the compact parts it draws. Unset members leave what is registered in place.
struct IslandViewSet {
    std::map<ActivityKind, ActivityKindViews> kinds{};
    SurfaceViews surfaces{};
    IslandCompact::Parts compactParts{};
};

// The views the island routes to: each area merges its own in at launch; what nobody registered
// is drawn by the island's placeholders and plain defaults.
class IslandViews final {
public:
    IslandViews();

    // Takes every member of `set` that is set; the others keep their current value.
    void merge(IslandViewSet set);

    const ActivityKindViews& kind(ActivityKind kind) const { return m_kinds[std::size_t(kind)]; }
    const SurfaceViews& surfaces() const { return m_surfaces; }
    const IslandCompact::Parts& compactParts() const { return m_compactParts; }

    // Nothing registered: for callers handed no views of their own.
    static const IslandViews& defaults();

private:
    std::array<ActivityKindViews, allActivityKinds.size()> m_kinds;
    SurfaceViews m_surfaces;
    IslandCompact::Parts m_compactParts;
};

} // namespace vesk
