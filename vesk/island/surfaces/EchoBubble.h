#pragma once

#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/layout/IslandLayout.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QGraphicsObject>
#include <QPointF>

#include <functional>
#include <optional>

class QGraphicsProxyWidget;
class QWidget;

// The small round bubbles beside the floating island: the echo, which briefly shows the lead picture
// of an alert that has just left the island, and (SplitBubble) the second activity of split wings.
namespace vesk {

class LeadView;

// A black circle with a faint white rim that holds one small view at its centre. Its drag, when it
// has one, reports the translation from the press.
class BubbleItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit BubbleItem(QGraphicsItem* parent = nullptr);
    ~BubbleItem() override;

    // The bubble's laid-out square and its layer transform (local to the canvas).
    void setGeometry(const QRectF& rect, const QTransform& local, double opacity);
    // The view at the centre: framed `frame` × `frame`, scaled about its centre. Owned by the item.
    void setContent(QWidget* view, double frame, double scale);
    QWidget* content() const;

    QRectF rect() const { return m_rect; }
    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Set to take the drag (the split bubble); the echo takes no pointer.
    std::function<void(QPointF translation)> onDragChanged;
    std::function<void(QPointF translation)> onDragEnded;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void placeContent();

    QRectF m_rect;
    QGraphicsProxyWidget* m_proxy = nullptr;
    double m_frame = 15;
    double m_scale = 1;
    QPointF m_press;
    bool m_dragging = false;
};

// The echo bubble: the lead of an alert that has just left, 6 pt right of the island, for a moment.
class EchoBubble final {
public:
    EchoBubble(QGraphicsItem* canvas, AnimationEngine* engine);
    ~EchoBubble();
    EchoBubble(const EchoBubble&) = delete;
    EchoBubble& operator=(const EchoBubble&) = delete;

    // The lead to show (none hides the bubble).
    void setLead(const std::optional<PillContent::Lead>& lead);
    // Places the bubble from the layout (the layout's bubble when the echo is the one drawn).
    void apply(const std::optional<LayerGeometry>& geometry);

    BubbleItem* item() const { return m_item; }
    LeadView* leadView() const;

    // The lead is drawn in its pill frame (28, 30 or 38 pt) at this scale, centred.
    static constexpr double leadScale = 0.55;

private:
    AnimationEngine* m_engine;
    BubbleItem* m_item;
    std::optional<PillContent::Lead> m_lead;
};

} // namespace vesk
