#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/home/views/MusicTab.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class AnimationEngine;
class ClipboardStore;
class HomeModel;
class ActivityPresenter;
class VeskIslandView;
struct HomeActions;
struct IslandNeighbours;
class IslandServices;
class IslandVisibility;
class Scheduler;
struct PlatformBackends;

// The clipboard history as the application runs it: the store over the platform's clipboard,
// polled while the island can be seen, and the "Copied" confirmation among the island's views.
// The composition root calls each step at its place in the launch; it lives for the whole run.
class Clipboard final {
public:
    // `platform`, `scheduler` and `visibility` (may be null: always visible) outlive this.
    Clipboard(PlatformBackends& platform, Scheduler& scheduler, Clock now, const IslandVisibility* visibility);
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    static bool canRunOn(const PlatformBackends& platform);

    // Loads the history and starts polling; `onCopy` hears every recorded copy.
    void start(std::function<void()> onCopy);
    void registerViews(IslandServices& island, AnimationEngine* engine);
    // The home panel (its clipboard tab over this store, its activity and timer tabs over the
    // presenter's lists, its music tab over `music`) among the island's views. `appIcon` finds
    // notifications' application icons.
    void registerHome(IslandServices& island, AnimationEngine* engine, HomeModel& home, const ActivityPresenter& presenter,
                      HomeActions actions, std::function<std::optional<QImage>(const QString& key)> appIcon,
                      std::optional<HomeUI::MusicTab::Inputs> music = std::nullopt);
    // The panel's height follows the clipboard tab's content.
    void fillIslandNeighbours(IslandNeighbours& neighbours);
    // Tells `view` (outlives this, or is unwatched by destroying this) when that height changes.
    void watch(VeskIslandView* view);

    ClipboardStore& store() { return *m_store; }

private:
    std::unique_ptr<ClipboardStore> m_store;
    Scheduler& m_scheduler;
    Clock m_now;
    std::vector<Subscription> m_watches;
};

} // namespace vesk
