/*
 * Draws a black circle with one widget scaled about its centre, and reports left-button drags on
 * it as translations in the scene. EchoBubble uses such an item for a lead picture: setLead()
 * swaps the widget inside it, and apply() places the circle and shows or hides it. setLead()
 * leaves the visibility alone, so apply() has to follow it for a new or removed lead to take
 * effect on screen.
 */
#include "vesk/island/surfaces/EchoBubble.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/FileDragSource.h" // PillView.h returns its drag source by pointer
#include "vesk/island/views/PillView.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

// --- BubbleItem -------------------------------------------------------------------------------

BubbleItem::BubbleItem(QGraphicsItem* parent) : QGraphicsObject(parent)
{
    // The item starts out taking no buttons, so the drag handlers below get presses only once its
    // owner has enabled a button.
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

BubbleItem::~BubbleItem() = default;

void BubbleItem::setGeometry(const QRectF& rect, const QTransform& local, double opacity)
{
    if (rect != m_rect) {
        prepareGeometryChange();
        m_rect = rect;
        placeContent();
    }
    if (local != transform())
        setTransform(local);
    setOpacity(opacity);
}

void BubbleItem::setContent(QWidget* view, double frame, double scale)
{
    // Deleting the proxy also deletes the widget embedded in it, so a pointer from an earlier
    // content() call dangles afterwards.
    delete m_proxy;
    m_proxy = nullptr;
    m_frame = frame;
    m_scale = scale;
    if (!view)
        return;
    view->setAttribute(Qt::WA_TranslucentBackground);
    m_proxy = new QGraphicsProxyWidget(this);
    m_proxy->setWidget(view);
    m_proxy->setAcceptedMouseButtons(Qt::NoButton);
    placeContent();
}

QWidget* BubbleItem::content() const { return m_proxy ? m_proxy->widget() : nullptr; }

void BubbleItem::placeContent()
{
    if (!m_proxy)
        return;
    const int side = int(std::ceil(std::clamp(finiteOrZero(m_frame), 0.0, 1000.0)));
    m_proxy->resize(side, side);
    const QPointF c = m_rect.center();
    // Centres the view on the origin, scales it there, then moves it to the circle's centre. A 28
    // pt frame at 0.55 spans -14 to 14, then -7.7 to 7.7, so it shows 15.4 pt wide.
    QTransform t = QTransform::fromTranslate(-side / 2.0, -side / 2.0);
    t = t * QTransform::fromScale(m_scale, m_scale) * QTransform::fromTranslate(c.x(), c.y());
    m_proxy->setPos(0, 0);
    m_proxy->setTransform(t);
}

QPainterPath BubbleItem::shape() const
{
    QPainterPath p;
    p.addEllipse(m_rect);
    return p;
}

void BubbleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_rect.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawEllipse(m_rect);
    // A rim of white at 10 %, 0.6 pt inside the edge.
    QColor rim(Qt::white);
    rim.setAlphaF(0.1);
    painter->setPen(QPen(rim, 0.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    // A stroke straddles its path, so the inset of half the pen width keeps the rim within m_rect,
    // which is also the bounding rectangle.
    painter->drawEllipse(m_rect.adjusted(0.3, 0.3, -0.3, -0.3));
}

void BubbleItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!onDragEnded || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // Scene coordinates hold steady if the bubble is moved or scaled during the drag; item
    // coordinates would shift with it.
    m_press = event->scenePos();
    event->accept();
    if (onDragChanged)
        onDragChanged(QPointF(0, 0));
}

void BubbleItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_dragging && onDragChanged)
        onDragChanged(event->scenePos() - m_press);
}

void BubbleItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (onDragEnded)
        onDragEnded(event->scenePos() - m_press);
}

// --- EchoBubble -------------------------------------------------------------------------------

EchoBubble::EchoBubble(QGraphicsItem* canvas, AnimationEngine* engine) : m_engine(engine), m_item(new BubbleItem(canvas))
{
    m_item->setZValue(3);
}

// The canvas, as parent, would delete the item too, so this object must be destroyed before the
// canvas.
EchoBubble::~EchoBubble() { delete m_item; }

LeadView* EchoBubble::leadView() const { return qobject_cast<LeadView*>(m_item->content()); }

void EchoBubble::setLead(const std::optional<PillContent::Lead>& lead)
{
    // An equal lead keeps its present view, so repeated updates do not rebuild the widget.
    if (lead == m_lead)
        return;
    m_lead = lead;
    if (!lead) {
        m_item->setContent(nullptr, 0, leadScale);
        return;
    }
    // The lead as it shows in a pill (in its own frame), without wiggle, shrunk to 55 %.
    LeadView* view = PillView::leadView(*lead, false, false, m_engine);
    m_item->setContent(view, PillView::leadMetrics(lead->kind()).frame, leadScale);
}

void EchoBubble::apply(const std::optional<LayerGeometry>& geometry)
{
    if (!geometry || !m_lead) {
        m_item->setVisible(false);
        return;
    }
    m_item->setGeometry(geometry->rect, geometry->local, geometry->opacity);
    m_item->setVisible(true);
}

} // namespace vesk
