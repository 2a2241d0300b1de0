#pragma once

#include "vesk/core/IslandSurface.h"
#include "vesk/island/drawing/VeskGlass.h"
#include "vesk/island/drawing/VeskMaterial.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/model/IslandModel.h"
#include "vesk/island/surfaces/SurfaceGestures.h"

#include <QGraphicsObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

// The black, notch-shaped body of the island: the layer that draws the resting island, the compact
// activity, the wings, the detail card, the home panel, the head-up displays and the drop targets.
// The item paints the surface's shadow and material in the outline the layout gives it and clips
// its content to that outline; its one drag gesture is both the click on the island and the pluck
// that pulls the music out of the notch; its right-click menu offers the settings and quitting.
namespace vesk {

// The accessibility label of the island: the primary activity's title, or "vesk".
QString islandAccessibilityLabel(const std::optional<QString>& primaryTitle);

class IslandSurfaceItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit IslandSurfaceItem(QGraphicsItem* parent = nullptr);

    // Geometry from the layout, in the canvas's own coordinates: the laid-out rectangle, the
    // outline, and the layer's transform.
    void setGeometry(const QRectF& rect, const QPainterPath& shape, const QTransform& transform);
    // What the surface is drawn with; `shadow` from the presented metrics.
    void setMaterial(const VeskMaterial& material, const GlassContext& context);
    void setShadow(double opacity, double radius, double offsetY);
    // While false (an open detail card, the home panel, the drop zones) the island's own drag is
    // off and only the controls inside react.
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool dragEnabled() const { return m_dragEnabled; }

    QRectF rect() const { return m_rect; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override { return m_shape; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // (translation, pointer in the item's coordinates, pointer in scene coordinates)
    std::function<void(QPointF translation, QPointF scenePos)> onDragChanged;
    std::function<void(QPointF translation, QPointF location, QPointF scenePos)> onDragEnded;
    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;

    // The right-click menu's titles, in order ("" is the divider).
    static QStringList contextMenuTitles();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    QRectF m_rect;
    QPainterPath m_shape;
    VeskMaterial m_material;
    GlassContext m_context;
    double m_shadowOpacity = 0;
    double m_shadowRadius = 0;
    double m_shadowY = 0;
    std::optional<GlassDrawing::Shadow> m_shadowImage;
    bool m_dragEnabled = true;
    bool m_dragging = false;
    QPointF m_pressScenePos;
};

} // namespace vesk
