#include "vesk/home/views/HomeViews.h"

#include "vesk/home/views/CopiedHUD.h"

namespace vesk::HomeViews {

IslandViewSet make(AnimationEngine* engine)
{
    IslandViewSet set;
    set.surfaces.copiedHUD = [engine](const SurfaceViewInput& in) { return std::make_unique<CopiedHUD::Wings>(in, engine); };
    return set;
}

IslandViewSet makeHome(HomeUI::Home::Inputs inputs)
{
    IslandViewSet set;
    set.surfaces.home = [inputs = std::move(inputs)](const SurfaceViewInput& in) {
        return std::make_unique<HomeUI::Home>(inputs, in);
    };
    return set;
}

void warmUp() { HomeUI::Home::warmUp(); }

} // namespace vesk::HomeViews
