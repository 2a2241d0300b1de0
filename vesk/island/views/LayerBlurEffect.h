#pragma once

#include <QGraphicsEffect>

namespace vesk {

// Blurs an item by a radius in its own points, the way it shows: the item is drawn at its size on
// screen and blurred there by the radius scaled with it. A blurred layer is usually scaled down as
// well (content growing with the island, a pill emerging), so this costs by the pixels it covers,
// not by the size the item is laid out at. Off at a radius under half a point.
class LayerBlurEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit LayerBlurEffect(QObject* parent = nullptr);

    // In the item's own coordinates, before any scale of the item or its parents.
    void setBlurRadius(double radius);
    double blurRadius() const { return m_radius; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double m_radius = 0;
};

} // namespace vesk
