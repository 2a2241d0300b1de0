#pragma once

#include "vesk/core/Activity.h"
#include "vesk/island/layout/IslandLayout.h"
#include "vesk/island/layout/SurfaceSizing.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/surfaces/EchoBubble.h"
#include "vesk/island/views/CompactContent.h"

#include <QPointF>

#include <functional>
#include <optional>

// The second activity of split wings, drawn on the floating island as its own round bubble to the
// right of the island. Dragging it towards the island (or tapping it) makes it the island's main
// activity.
namespace vesk {

// Which bubble the bubble layer draws.
enum class BubbleKind { none, echo, split };

namespace SplitBubble {

// Whether the bubble activity of a split is drawn as a bubble (not a screenshot, timer or download).
bool drawsBubble(ActivityKind kind);
// At most one bubble: the echo (unless an alert pill shows or the surface is expanded), else the
// split bubble (unless an alert pill shows), else none.
BubbleKind choose(bool hasEcho, bool alertPill, bool expanded, const std::optional<SplitPair>& split);
// How far a drag of `bubbleDrag` points pulls a bubble `height` high: only a drag to the left
// pulls, approaching 1 smoothly.
double pull(double bubbleDrag, double height);

// What the end of a drag does.
struct DragOutcome {
    bool promote = false;  // the bubble becomes the island's main activity
    bool absorb = false;   // 0.12 s later the island squashes as if swallowing it
    bool activate = false; // a tap: the island opens on its new main activity
};
DragOutcome dragEnded(QPointF translation, double height);

} // namespace SplitBubble

class SplitBubbleLayer final {
public:
    SplitBubbleLayer(QGraphicsItem* canvas, IslandCompact::Environment env);
    ~SplitBubbleLayer();
    SplitBubbleLayer(const SplitBubbleLayer&) = delete;
    SplitBubbleLayer& operator=(const SplitBubbleLayer&) = delete;

    // The bubble activity to show (none: the bubble leaves), with the change's animation (none: at
    // once).
    void setBubble(const std::optional<Activity>& bubble, const std::optional<Animation>& animation);
    // What the layout needs while the split bubble is the one drawn.
    std::optional<IslandLayoutInput::Bubble> layoutBubble() const;
    void apply(const std::optional<LayerGeometry>& geometry);

    // The drag, as the bubble's gesture reports it; `height` is the island's height.
    void dragChanged(QPointF translation);
    // Runs the outcome: promotion (through `promote`, with the settle spring), the absorb and the
    // activation callbacks, or the spring back.
    void dragEnded(QPointF translation, double height, bool reduceMotion);

    double bubbleDrag() const { return m_drag.value(); }
    double progress() const { return m_progress.value(); }
    const std::optional<Activity>& bubble() const { return m_bubble; }
    BubbleItem* item() const { return m_item; }

    std::function<void(const QString& id)> promote;
    std::function<void()> absorb;
    std::function<void()> activate;
    // The island's current height (for the pull while dragging).
    std::function<double()> islandHeight;
    // Whether motion is reduced right now.
    std::function<bool()> reduced;

private:
    IslandCompact::Environment m_env;
    BubbleItem* m_item;
    std::optional<Activity> m_bubble;
    bool m_wanted = false;
    AnimatedValue m_progress;
    AnimatedValue m_drag;
};

} // namespace vesk
