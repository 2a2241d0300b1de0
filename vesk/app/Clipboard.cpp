#include "vesk/app/Clipboard.h"

#include "vesk/app/PlatformBackends.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/home/views/HomeViews.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/platform/Pasteboard.h"

namespace vesk {

Clipboard::Clipboard(PlatformBackends& platform, Scheduler& scheduler, Clock now, const IslandVisibility* visibility)
{
    ClipboardStore::Environment env;
    env.pasteboard = platform.pasteboard.get();
    env.scheduler = &scheduler;
    env.now = std::move(now);
    if (visibility)
        env.visible = [visibility] { return visibility->visible.value(); };
    m_store = std::make_unique<ClipboardStore>(std::move(env));
}

Clipboard::~Clipboard() = default;

bool Clipboard::canRunOn(const PlatformBackends& platform) { return platform.pasteboard != nullptr; }

void Clipboard::start(std::function<void()> onCopy)
{
    m_store->onCopy = std::move(onCopy);
    m_store->start();
}

void Clipboard::registerViews(IslandServices& island, AnimationEngine* engine) { island.views.merge(HomeViews::make(engine)); }

} // namespace vesk
