#include "vesk/island/surfaces/IslandSurfaceItem.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace vesk {

QString islandAccessibilityLabel(const std::optional<QString>& primaryTitle)
{
    return primaryTitle ? *primaryTitle : QStringLiteral("vesk");
}

// --- Item -------------------------------------------------------------------------------------

IslandSurfaceItem::IslandSurfaceItem(QGraphicsItem* parent) : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption); // paint() learns what needs drawing
    setAcceptedMouseButtons(Qt::LeftButton);
}

void IslandSurfaceItem::setGeometry(const QRectF& rect, const QPainterPath& shape, const QTransform& transform)
{
    if (rect != m_rect || shape != m_shape) {
        prepareGeometryChange();
        m_rect = rect;
        m_shape = shape;
        m_shadowImage.reset();
        update();
    }
    if (transform != this->transform())
        setTransform(transform);
}

void IslandSurfaceItem::setMaterial(const VeskMaterial& material, const GlassContext& context)
{
    // Laid out again on every frame of any island animation: an unchanged surface is not painted again.
    if (material == m_material && context == m_context)
        return;
    m_material = material;
    m_context = context;
    update();
}

void IslandSurfaceItem::setShadow(double opacity, double radius, double offsetY)
{
    if (opacity == m_shadowOpacity && radius == m_shadowRadius && offsetY == m_shadowY)
        return;
    prepareGeometryChange();
    if (opacity != m_shadowOpacity || radius != m_shadowRadius)
        m_shadowImage.reset();
    m_shadowOpacity = opacity;
    m_shadowRadius = radius;
    m_shadowY = offsetY;
    update();
}

QRectF IslandSurfaceItem::boundingRect() const
{
    const double pad = std::max(0.0, finiteOrZero(m_shadowRadius)) * 2 + std::abs(finiteOrZero(m_shadowY)) + 2;
    return m_rect.adjusted(-pad, -pad, pad, pad);
}

void IslandSurfaceItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (m_rect.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Kept until the outline or the shadow changes: a small part of the surface repaints on every
    // frame of a spectrum or progress ring, and looking the shadow up costs more than drawing it.
    const double dpr = GlassDrawing::deviceScale(*painter);
    if (!m_shadowImage || m_shadowImage->image.devicePixelRatio() != dpr)
        m_shadowImage = GlassDrawing::shadow(m_shape, m_shadowOpacity, m_shadowRadius, dpr);
    if (!m_shadowImage->image.isNull())
        GlassDrawing::drawPixels(*painter, m_shadowImage->origin + QPointF(0, m_shadowY), m_shadowImage->image);
    painter->save();
    // Clipping to the outline rasterises it: not needed where the part to draw lies inside it.
    if (!option || !m_shape.contains(option->exposedRect))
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
    event->accept();
    if (onDragChanged)
        onDragChanged(QPointF(0, 0), event->scenePos());
}

void IslandSurfaceItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragging)
        return;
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
    QAction* chosen = menu.exec(event->screenPos());
    if (chosen == settings && onOpenSettings)
        onOpenSettings();
    else if (chosen == quit && onQuit)
        onQuit();
}

} // namespace vesk#include "vesk/island/motion/AnimationEngine.h"

