#include "vesk/home/views/HomeViews.h"

#include "vesk/home/views/CopiedHUD.h"

namespace vesk::HomeViews {

IslandViewSet make(AnimationEngine* engine)
{
    IslandViewSet set;
    set.surfaces.copiedHUD = [engine](const SurfaceViewInput& in) { return std::make_unique<CopiedHUD::Wings>(in, engine); };
    return set;
}

} // namespace vesk::HomeViews
