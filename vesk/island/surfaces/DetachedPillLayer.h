#pragma once

#include "vesk/core/IslandPill.h"
#include "vesk/core/IslandSurface.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/layout/IslandLayout.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/BlurScaleFade.h"
#include "vesk/island/motion/ViewModifiers.h"
#include "vesk/island/surfaces/NeckItem.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QGraphicsItem;

// The pill beside a notched island: a 44 pt capsule that emerges from under the notch, hangs
// centred below it and sinks back into it, with a black neck joining it to the notch while an
// activity's pill emerges. On the floating island neither is drawn: the island itself takes the
// pill's shape.
namespace vesk {

class IslandServices;
class PillView;

namespace DetachedPill {

// The beat of an activity's pill: emerging (neck beat), detached (visible, completed), returning;
// none in every other state (the pill is not drawn).
std::optional<PillBeat> beat(const ActivityState& state);
// The beat of any pill: an engine pill is returning while its flag is set, else detached.
std::optional<PillBeat> beat(const IslandPill& pill);
// The neck of an activity's state: 54 × 22 emerging, 40 × 0 detached, 28 × 6 at opacity 0
// returning.
std::optional<NeckPose> neckPose(const ActivityState& state);
// Whether a neck is drawn: motion not reduced, not floating, an activity's pill in a state with a
// neck.
bool drawsNeck(const std::optional<IslandPill>& pill, bool reduced, bool floating);

// The root view's pill animation for the presenter's pill.
Animation pillAnimation(const std::optional<IslandPill>& pill);
// The pill key: the surface's identity (empty for expanded surfaces), then "|" and the pill's
// activity id with its beat, or the engine pill's source key with its returning flag.
QString pillKey(const IslandSurface& surface, const std::optional<IslandPill>& pill);

// The identity of the pill's view: "pill-<id>" or "legacy-<source key>" (a newer engine pill with
// the same key changes in place).
QString identity(const IslandPill& pill);

// Content blur and opacity of an activity's pill at a beat.
double contentBlur(PillBeat beat, bool reduced);
double contentOpacity(PillBeat beat, bool reduced);
// The layer's own opacity: 0 while returning.
double layerOpacity(PillBeat beat);

} // namespace DetachedPill

// The detached pill and its neck: the presenter's pill mapped to a pose, animated, and placed
// where the layout says.
class DetachedPillLayer final {
public:
    // `services` outlive the layer.
    DetachedPillLayer(QGraphicsItem* canvas, AnimationEngine* engine, const IslandServices& services,
                      IslandActions actions);
    ~DetachedPillLayer();
    DetachedPillLayer(const DetachedPillLayer&) = delete;
    DetachedPillLayer& operator=(const DetachedPillLayer&) = delete;

    // The presenter's pill changed (or the island's look did). `animation` is the root view's
    // pill animation (already the reduced curve when motion is reduced).
    void update(const std::optional<IslandPill>& pill, bool floating, bool reduced, const Animation& animation);

    // What the layout needs: the current pill and the leaving ones, and the neck.
    std::optional<IslandLayoutInput::Pill> layoutPill(double notchHeight) const;
    std::vector<IslandLayoutInput::Pill> leavingPills(double notchHeight) const;
    std::optional<IslandLayoutInput::Neck> layoutNeck() const;
    // Places the items from the layout.
    void apply(const IslandLayout& layout);

    PillView* currentView() const;
    std::size_t pillCount() const { return m_entries.size(); }
    bool neckVisible() const;

private:
    struct Entry;
    std::vector<LayerEffect> effects(const Entry& e, double notchHeight) const;
    void drop(Entry* entry);

    QGraphicsItem* m_canvas;
    AnimationEngine* m_engine;
    const IslandServices& m_services;
    IslandActions m_actions;
    std::vector<std::unique_ptr<Entry>> m_entries; // the current one last
    NeckMotion m_neck;
    NeckItem* m_neckItem = nullptr;
};

} // namespace vesk
