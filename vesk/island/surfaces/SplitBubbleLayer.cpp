/*
 * Picks the one bubble drawn beside the island and runs the split bubble from splitting off,
 * through being dragged, to sinking back. setBubble drives the progress value, the item's gesture
 * callbacks drive the drag value, layoutBubble hands both to the layout, and apply puts the
 * geometry it is given onto the item. A leaving bubble keeps its activity while m_wanted is
 * already false, so it stays in the layout until the progress has run down to 0.
 */
#include "vesk/island/surfaces/SplitBubbleLayer.h"

#include <cmath>

namespace vesk {

namespace SplitBubble {

bool drawsBubble(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::screenshot:
    case ActivityKind::timer:
    case ActivityKind::download:
        return false;
    default:
        return true;
    }
}

BubbleKind choose(bool hasEcho, bool alertPill, bool expanded, const std::optional<SplitPair>& split)
{
    if (hasEcho && !alertPill && !expanded)
        return BubbleKind::echo;
    if (split && !alertPill && drawsBubble(split->bubble.kind))
        return BubbleKind::split;
    return BubbleKind::none;
}

double pull(double bubbleDrag, double height)
{
    const double h = finiteOrZero(height);
    if (h <= 0)
        return 0;
    // The pull is relative to the bubble's size: at height 40 a drag of -56 gives 1 - e^-1, about
    // 0.63. Drags to the right are cut to 0 and pull nothing.
    return 1 - std::exp(std::min(finiteOrZero(bubbleDrag), 0.0) / (1.4 * h));
}

DragOutcome dragEnded(QPointF translation, double height)
{
    const double tx = finiteOrZero(translation.x());
    const double dist = std::hypot(tx, finiteOrZero(translation.y()));
    DragOutcome out;
    // At height 40 a release more than 20 points to the left counts as pulled in; a tap is less
    // than 4 points of travel in any direction.
    const bool pulledIn = tx < -finiteOrZero(height) / 2;
    const bool tap = dist < 4;
    out.promote = pulledIn || tap;
    out.absorb = pulledIn;
    out.activate = tap;
    return out;
}

} // namespace SplitBubble

SplitBubbleLayer::SplitBubbleLayer(QGraphicsItem* canvas, IslandCompact::Environment env)
    : m_env(std::move(env)), m_item(new BubbleItem(canvas)), m_progress(m_env.engine, 0), m_drag(m_env.engine, 0)
{
    m_item->setZValue(3);
    m_item->setAcceptedMouseButtons(Qt::LeftButton);
    m_item->onDragChanged = [this](QPointF t) { dragChanged(t); };
    m_item->onDragEnded = [this](QPointF t) {
        const double h = islandHeight ? islandHeight() : m_item->rect().height();
        dragEnded(t, h, reduced && reduced());
    };
}

SplitBubbleLayer::~SplitBubbleLayer() { delete m_item; }

void SplitBubbleLayer::setBubble(const std::optional<Activity>& bubble, const std::optional<Animation>& animation)
{
    auto moveTo = [&](double v) {
        if (animation)
            m_progress.animateTo(v, *animation);
        else
            m_progress.setImmediately(v);
    };
    if (!bubble) {
        // Only the first call without a bubble starts the way back; later ones leave the running
        // animation alone.
        if (m_wanted) {
            m_wanted = false;
            moveTo(0);
        }
        return;
    }
    // m_bubble is kept after the bubble has left, so the same activity coming back reuses its view
    // and turns round from the progress it has reached.
    const bool sameIdentity = m_bubble && m_bubble->id == bubble->id;
    if (!sameIdentity) {
        // Another activity: a new bubble that splits off afresh.
        m_item->setContent(new IslandCompact::Minimal(*bubble, m_env), IslandCompact::Minimal::side, 1);
        m_progress.setImmediately(0);
    } else if (auto* minimal = qobject_cast<IslandCompact::Minimal*>(m_item->content())) {
        minimal->update(ActivityViewInput{*bubble, {}, 0, 1, false});
    }
    m_bubble = bubble;
    m_wanted = true;
    if (QWidget* content = m_item->content())
        content->setAccessibleName(bubble->title);
    moveTo(1);
}

std::optional<IslandLayoutInput::Bubble> SplitBubbleLayer::layoutBubble() const
{
    if (!m_bubble || (!m_wanted && m_progress.value() <= 0))
        return std::nullopt;
    const double h = islandHeight ? islandHeight() : m_item->rect().height();
    return IslandLayoutInput::Bubble{false, m_progress.value(), SplitBubble::pull(m_drag.value(), h)};
}

void SplitBubbleLayer::apply(const std::optional<LayerGeometry>& geometry)
{
    if (!geometry) {
        m_item->setVisible(false);
        return;
    }
    m_item->setGeometry(geometry->rect, geometry->local, geometry->opacity);
    m_item->setVisible(true);
    // A bubble on its way out is still drawn but takes no more presses or drags.
    m_item->setEnabled(m_wanted);
}

void SplitBubbleLayer::dragChanged(QPointF translation)
{
    m_drag.setImmediately(finiteOrZero(translation.x()));
}

void SplitBubbleLayer::dragEnded(QPointF translation, double height, bool reduceMotion)
{
    const SplitBubble::DragOutcome outcome = SplitBubble::dragEnded(translation, height);
    if (!outcome.promote) {
        // Let go before half-way: it springs back.
        m_drag.animateTo(0, VeskMotion::choose(Animation::springWith(SpringParameters::response(0.38, 0.58)), reduceMotion));
        return;
    }
    // Promotion comes before activation, so that a tap opens the island with the new main activity
    // already in place.
    m_drag.animateTo(0, VeskMotion::choose(VeskMotion::settle, reduceMotion));
    if (m_bubble && promote)
        promote(m_bubble->id);
    if (outcome.absorb && absorb)
        absorb();
    if (outcome.activate && activate)
        activate();
}

} // namespace vesk#include "vesk/island/motion/AnimationEngine.h"

