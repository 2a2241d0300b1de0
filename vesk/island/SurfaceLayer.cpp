/*
 * Turns mouse drags on the island into clicks and plucks, and draws the surface with its shadow
 * and material. IslandSurfaceItem reports a left-button drag through onDragChanged and
 * onDragEnded, with travel and end point of the kind that SurfaceGestures::dragChanged() and
 * dragEnded() take. Those two keep the pressed state and the pluck stretch in the model and call
 * whichever actions are set. A gesture runs from a press through its moves to a release, and
 * m_plucking decides at the end whether it was a pluck or possibly a click.
 */
#include "vesk/island/SurfaceLayer.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace vesk {

// --- Gestures ---------------------------------------------------------------------------------

bool SurfaceGestures::canPluck(const IslandSurface& surface)
{
    // A compact surface needs active music; wings need music on either side, in whatever state.
    if (const Activity* a = surface.activity(); a && surface.is(IslandSurface::Kind::compact))
        return a->kind == ActivityKind::music && a->state.is(ActivityState::Case::active);
    if (const WingsContent* w = surface.wingsContent()) {
        auto hasMusic = [](const QList<Activity>& list) {
            return std::any_of(list.begin(), list.end(), [](const Activity& a) { return a.kind == ActivityKind::music; });
        };
        return hasMusic(w->left) || hasMusic(w->right);
    }
    return false;
}

bool SurfaceGestures::isClick(QPointF translation, QPointF location, double width, double height)
{
    // Only downward travel is limited: an upward or sideways drag still counts as a click if it
    // ends within clickOutset of the surface.
    if (!(translation.y() < clickTravel))
        return false;
    const QRectF grown = QRectF(0, 0, finiteOrZero(width), finiteOrZero(height))
                             .adjusted(-clickOutset, -clickOutset, clickOutset, clickOutset);
    return grown.contains(location);
}

bool SurfaceGestures::clickActivates(const IslandSurface& surface)
{
    switch (surface.kind()) {
    case IslandSurface::Kind::compact: {
        const ActivityState& s = surface.activity()->state;
        return s.is(ActivityState::Case::active) || s.is(ActivityState::Case::missed);
    }
    case IslandSurface::Kind::wings:
    case IslandSurface::Kind::resting:
        return true;
    default:
        return false;
    }
}

void SurfaceGestures::dragChanged(QPointF translation, QPointF screenPoint, const IslandSurface& surface)
{
    m_model.setPressed(true);
    // A pluck once begun goes on even if the surface has meanwhile changed to one that cannot be
    // plucked.
    if (!canPluck(surface) && !m_plucking)
        return;
    if (m_plucking) {
        if (m_actions.pluckMoved)
            m_actions.pluckMoved(screenPoint);
        return;
    }
    const double d = std::max(0.0, finiteOrZero(translation.y())); // upward drags do nothing here
    if (d > pluckStart) {
        m_plucking = true;
        // Springs back whatever the motion setting: the island lets go of the music.
        m_model.setPluckStretch(0, VeskMotion::settle);
        if (m_actions.pluckBegan)
            m_actions.pluckBegan(screenPoint);
    } else if (d > stretchStart) {
        // The stretch is the share of the way to a pluck; a travel of exactly pluckStart gives 1
        // and does not yet begin one.
        m_model.setPluckStretch(d / pluckStart);
    }
}

void SurfaceGestures::dragEnded(QPointF translation, QPointF location, double width, double height,
                                const IslandSurface& surface, bool alertPill, bool reduced)
{
    m_model.setPressed(false);
    // The end of a pluck is never also a click. The flag is cleared before the callback, which
    // therefore finds the gesture finished.
    if (m_plucking) {
        m_plucking = false;
        if (m_actions.pluckEnded)
            m_actions.pluckEnded();
        return;
    }
    if (m_model.pluckStretch.value() > 0)
        m_model.setPluckStretch(0, VeskMotion::choose(VeskMotion::release, reduced));
    if (alertPill || !isClick(translation, location, width, height))
        return;
    if (clickActivates(surface) && m_actions.activateNotch)
        m_actions.activateNotch();
}

QString islandAccessibilityLabel(const std::optional<QString>& primaryTitle)
{
    return primaryTitle ? *primaryTitle : QStringLiteral("vesk");
}

// --- Item -------------------------------------------------------------------------------------

IslandSurfaceItem::IslandSurfaceItem(QGraphicsItem* parent) : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void IslandSurfaceItem::setGeometry(const QRectF& rect, const QPainterPath& shape, const QTransform& transform)
{
    if (rect != m_rect || shape != m_shape) {
        // Has to run while boundingRect() still gives the old area; otherwise the scene's index
        // goes stale and parts of the old picture can remain. A changed transform needs no such
        // call, as setTransform() informs the scene itself.
        prepareGeometryChange();
        m_rect = rect;
        m_shape = shape;
        update();
    }
    if (transform != this->transform())
        setTransform(transform);
}

void IslandSurfaceItem::setMaterial(const VeskMaterial& material, const GlassContext& context)
{
    m_material = material;
    m_context = context;
    update();
}

void IslandSurfaceItem::setShadow(double opacity, double radius, double offsetY)
{
    if (opacity == m_shadowOpacity && radius == m_shadowRadius && offsetY == m_shadowY)
        return;
    prepareGeometryChange();
    m_shadowOpacity = opacity;
    m_shadowRadius = radius;
    m_shadowY = offsetY;
    update();
}

QRectF IslandSurfaceItem::boundingRect() const
{
    // Room for the shadow on each side: radius 10 and offset 4 give 10 * 2 + 4 + 2 = 26.
    const double pad = std::max(0.0, finiteOrZero(m_shadowRadius)) * 2 + std::abs(finiteOrZero(m_shadowY)) + 2;
    return m_rect.adjusted(-pad, -pad, pad, pad);
}

void IslandSurfaceItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_rect.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Painted before the clip is set, since the shadow reaches outside the shape.
    GlassDrawing::paintShadow(*painter, m_shape, m_shadowOpacity, m_shadowRadius, QPointF(0, m_shadowY));
    painter->save();
    painter->setClipPath(m_shape, Qt::IntersectClip);
    m_material.paint(*painter, m_rect, m_context);
    painter->restore();
}

void IslandSurfaceItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragEnabled || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_pressScenePos = event->scenePos();
    // Accepting the press is what makes the scene send the following moves and the release to this
    // item.
    event->accept();
    // A first report with no travel lets the receiver react to the press itself.
    if (onDragChanged)
        onDragChanged(QPointF(0, 0), event->scenePos());
}

void IslandSurfaceItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Measured in scene coordinates, so the item's own scale or stretch does not alter the travel.
    if (onDragChanged)
        onDragChanged(event->scenePos() - m_pressScenePos, event->scenePos());
}

void IslandSurfaceItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // The end location in the surface's own rectangle (0, 0 at its top left), before the layer's
    // press scale and stretches.
    const QPointF local = event->pos() - m_rect.topLeft();
    if (onDragEnded)
        onDragEnded(event->scenePos() - m_pressScenePos, local, event->scenePos());
}

// Lists the entries in the order contextMenuEvent() adds them, with the separator's place in the
// middle; the two have to be changed together.
QStringList IslandSurfaceItem::contextMenuTitles()
{
    return {QStringLiteral("Settings…"), QString(), QStringLiteral("Quit vesk")};
}

void IslandSurfaceItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    QAction* settings = menu.addAction(QObject::tr("Settings…"));
    menu.addSeparator();
    QAction* quit = menu.addAction(QObject::tr("Quit vesk"));
    // Blocks in its own event loop until the menu closes. Dismissed without a choice it returns
    // null, which matches neither action.
    QAction* chosen = menu.exec(event->screenPos());
    if (chosen == settings && onOpenSettings)
        onOpenSettings();
    else if (chosen == quit && onQuit)
        onQuit();
}

} // namespace vesk
