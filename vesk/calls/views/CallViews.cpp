#include "vesk/calls/views/CallViews.h"

namespace vesk::CallViews {

IslandViewSet viewSet(const CallUI::Environment& env)
{
    ActivityKindViews call;
    call.compactWings = [env](const ActivityViewInput& in) { return std::make_unique<CallUI::CompactWings>(in, env); };
    call.wingGlyph = [](const ActivityViewInput&) { return std::make_unique<CallUI::WingGlyph>(); };
    call.detailView = [env](const ActivityViewInput& in, const ActivityViewActions& actions) {
        return std::make_unique<CallUI::Detail>(in, actions, env);
    };
    call.pillContent = &CallUI::pillContent;
    call.detailSurface = &CallUI::detailSurface;
    IslandViewSet set;
    set.kinds[ActivityKind::call] = std::move(call);
    return set;
}

} // namespace vesk::CallViews
