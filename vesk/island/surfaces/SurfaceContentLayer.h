#pragma once

#include "vesk/core/IslandSurface.h"
#include "vesk/island/layout/SurfaceSizing.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/BlurScaleFade.h"
#include "vesk/island/motion/ViewModifiers.h"
#include "vesk/island/views/IslandSurfaceView.h"

#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsItem;
class QGraphicsProxyWidget;

// What sits inside the island surface in front of its material: the head-up display wings, a
// compact activity, the wings, a detail card, the home panel, the drop targets or, on the floating
// island, the alert pill. Content is identified by a text; a change of that text replaces the
// content with a transition, the same text keeps it in place and hands it the new values.
namespace vesk {

namespace SurfaceContent {

// "alert-" and the alert pill's id; else the surface's identity, with "|" and the split's main
// activity while the wings are split.
QString identity(const IslandSurface& surface, const std::optional<QString>& alertID,
                 const std::optional<SplitPair>& split);

// The content transition of expanded surfaces and of the floating island.
BlurScaleFade::Transition contentTransition(bool reduced);
// The transition chosen for the current surface.
BlurScaleFade::Transition transitionFor(const IslandSurface& surface, bool floating, bool reduced);
// Content laid out for an expanded surface grows with it while it opens.
bool growsWithSurface(bool expanded, bool opening, bool reduced);

} // namespace SurfaceContent

// The content entries under the surface item: the current one and those still leaving.
class SurfaceContentLayer final {
public:
    SurfaceContentLayer(QGraphicsItem* parent, AnimationEngine* engine);
    ~SurfaceContentLayer();
    SurfaceContentLayer(const SurfaceContentLayer&) = delete;
    SurfaceContentLayer& operator=(const SurfaceContentLayer&) = delete;

    struct Spec {
        QString identity;
        std::function<QWidget*()> make;       // a new view; null for nothing visible
        std::function<void(QWidget*)> update; // hands the current view new values
        std::optional<QSizeF> fixedSize;      // laid out at its own size, centred at the top
        double innerScale = 1;                // scaled about its centre (the floating compact view)
        bool interactive = false;             // takes the pointer
        QMarginsF outset;                     // how far the view reaches beyond its laid-out box
    };

    // A new identity replaces the content: the old one leaves with the transition's removal, the
    // new one enters with its insertion (neither when `animate` is false). `changeAnimation`
    // drives the halves of a transition without an animation of their own.
    void set(const Spec& spec, const BlurScaleFade::Transition& transition, const Animation& changeAnimation,
             bool animate);
    // Places every entry in `contentRect` (the surface's content rectangle, canvas coordinates
    // before the surface's own transform).
    void layout(const QRectF& contentRect, const GrowWithSurface& grow);

    QWidget* current() const;
    QGraphicsProxyWidget* currentProxy() const;
    QString currentIdentity() const;
    std::size_t entryCount() const { return m_entries.size(); }
    bool isAnimating() const;
    // Called when a leaving entry goes while its removal still moves (a spring past its end) and
    // nothing else of the content animates: no frame tells that the content came to rest.
    std::function<void()> onAnimationEnd;
    // The presented modifier of the current entry.
    BlurScaleFade currentEffect() const;

private:
    struct Entry;
    // Removes the entry; true when its animation was still moving.
    bool drop(Entry* entry);

    QGraphicsItem* m_parent;
    AnimationEngine* m_engine;
    std::vector<std::unique_ptr<Entry>> m_entries; // the current one last
    QRectF m_lastRect;
    GrowWithSurface m_lastGrow;
};

} // namespace vesk
