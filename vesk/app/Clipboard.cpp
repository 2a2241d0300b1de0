/*
 * Joins the clipboard store to the island and the home panel. The constructor gives the store its
 * clipboard, clock and visibility check, and start() sets it going. The remaining methods pass the
 * store by plain pointer to the views and the height calculation, or observe it for the view, so
 * this object has to outlive their use.
 */
#include "vesk/app/Clipboard.h"

#include "vesk/app/PlatformBackends.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/HomeModel.h"
#include "vesk/core/IslandPresenter.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/home/HomeActions.h"
#include "vesk/home/views/ClipboardTab.h"
#include "vesk/island/surfaces/VeskIslandView.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/home/views/HomeViews.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/island/views/IslandServices.h"
#include "vesk/platform/Pasteboard.h"

namespace vesk {

Clipboard::Clipboard(PlatformBackends& platform, Scheduler& scheduler, Clock now, const IslandVisibility* visibility)
    : m_scheduler(scheduler), m_now(now)
{
    ClipboardStore::Environment env;
    env.pasteboard = platform.pasteboard.get();
    env.scheduler = &scheduler;
    // The clock is needed twice: m_now already took its copy for the home panel, so the parameter
    // can be moved into the store.
    env.now = std::move(now);
    if (visibility)
        env.visible = [visibility] { return visibility->visible.value(); };
    m_store = std::make_unique<ClipboardStore>(std::move(env));
}

Clipboard::~Clipboard() = default;

bool Clipboard::canRunOn(const PlatformBackends& platform) { return platform.pasteboard != nullptr; }

void Clipboard::start(std::function<void()> onCopy)
{
    // Set before the start, so a copy recorded right away is heard too.
    m_store->onCopy = std::move(onCopy);
    m_store->start();
}

void Clipboard::registerViews(IslandServices& island, AnimationEngine* engine) { island.views.merge(HomeViews::make(engine)); }

void Clipboard::registerHome(IslandServices& island, AnimationEngine* engine, HomeModel& home, const ActivityPresenter& presenter,
                             HomeActions actions, std::function<std::optional<QImage>(const QString& key)> appIcon,
                             std::optional<HomeUI::MusicTab::Inputs> music)
{
    HomeUI::Home::Inputs in;
    in.model = &home;
    in.clipboard = m_store.get();
    in.notifications = &presenter.notifications();
    in.earlier = &presenter.earlier();
    in.timer = &presenter.timer();
    in.appIcon = std::move(appIcon);
    in.actions = std::move(actions);
    in.scheduler = &m_scheduler;
    in.now = m_now;
    in.engine = engine;
    // The preference is read at each call, so a changed choice of sections needs no new
    // registration.
    in.hiddenSections = [] { return Defaults::standard().read(Pref::homeHiddenSections); };
    in.music = std::move(music);
    island.views.merge(HomeViews::makeHome(std::move(in)));
}

void Clipboard::fillIslandNeighbours(IslandNeighbours& neighbours)
{
    ClipboardStore* store = m_store.get();
    // The height is worked out from the store's content whenever it is asked for; no value is kept
    // here that could go stale.
    neighbours.clipboardTabHeight = [store](bool showingEarlier) { return HomeUI::ClipboardTab::height(*store, showingEarlier); };
}

void Clipboard::watch(VeskIslandView* view)
{
    // Generic because the observed values may differ in type; the value itself is ignored. `view`
    // is used unchecked and must not be null.
    const auto changed = [view](const auto&) { view->neighboursChanged(); };
    // The subscriptions are kept in a member declared after the store, so they are destroyed
    // before it. A second call adds to them and leaves the first view watched.
    m_watches.push_back(m_store->items.observe(changed));
    m_watches.push_back(m_store->earlier.observe(changed));
    m_watches.push_back(m_store->query.observe(changed));
}

} // namespace vesk
