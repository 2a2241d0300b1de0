#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// The soft glow that follows the pointer over a card or row: an overlay the size of its parent's
// content, clipped to the card's shape, adding light where the pointer is. It takes no pointer
// events; its owner tells it where the pointer is (in the overlay's own coordinates) and when it
// left. Nothing is drawn with Reduce Transparency on.
class PointerGlow final : public QWidget {
    Q_OBJECT
public:
    using Shape = std::function<QPainterPath(const QRectF& bounds)>;

    PointerGlow(const QColor& color, Shape shape, AnimationEngine* engine = nullptr, QWidget* parent = nullptr);

    // The first move places the glow and fades it in; later ones follow with a spring.
    void pointerMoved(const QPointF& local);
    // Fades the glow out.
    void pointerLeft();
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    std::optional<QPointF> pointer() const;
    double opacity() const { return m_opacity.value(); }
    bool draws() const;
    // End radius of the glow: min(0.28 · width, 110).
    static double radius(double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    Shape m_shape;
    bool m_hasPointer = false;
    AnimatedValue m_x;
    AnimatedValue m_y;
    AnimatedValue m_opacity;
};

} // namespace vesk
