#pragma once

#include "vesk/core/Clock.h"

#include <functional>
#include <memory>

namespace vesk {

class AnimationEngine;
class ClipboardStore;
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

    ClipboardStore& store() { return *m_store; }

private:
    std::unique_ptr<ClipboardStore> m_store;
};

} // namespace vesk
