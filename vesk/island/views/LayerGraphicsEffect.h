#pragma once

#include "vesk/island/motion/ViewModifiers.h"

#include <QGraphicsEffect>

namespace vesk {

// Draws a widget, its children included, through a LayerEffect: scaled about its anchor, offset and
// faded (the effect's blur is not drawn). Children keep painting themselves, so a moving child (a
// spectrum, a glyph turning) shows through the effect. The widget's own rectangle still takes the
// pointer; scaled up, the drawing may reach past it into the parent. At rest (the identity) the
// effect is off.
class LayerGraphicsEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit LayerGraphicsEffect(QObject* parent = nullptr);

    void setLayer(const LayerEffect& layer);
    const LayerEffect& layer() const { return m_layer; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    LayerEffect m_layer;
};

} // namespace vesk
