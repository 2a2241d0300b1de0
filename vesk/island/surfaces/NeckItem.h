#pragma once

#include "vesk/island/drawing/NeckShape.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QGraphicsItem>
#include <QSizeF>
#include <QString>

#include <optional>

// The short black neck that joins an emerging activity's pill to the notch. It flattens once the
// pill hangs detached and shrinks and fades while the pill sinks back.
namespace vesk {

// The neck's frame and opacity for one pose.
struct NeckPose {
    QSizeF size;
    double opacity = 1;
    bool operator==(const NeckPose&) const = default;
};

class NeckItem final : public QGraphicsItem {
public:
    explicit NeckItem(QGraphicsItem* parent = nullptr);

    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_rect;
};

// The presented neck: which activity it belongs to and its animated frame and opacity. A neck of
// another activity is a new neck (it starts from its pose at once); a neck that goes away fades out.
class NeckMotion final {
public:
    explicit NeckMotion(AnimationEngine* engine = nullptr);

    // `pose` none: no neck is wanted (the current one fades out).
    void set(const std::optional<QString>& activityID, const std::optional<NeckPose>& pose, const Animation& animation,
             bool reduced);

    // The neck to draw, or none once it has faded out.
    std::optional<NeckPose> presented() const;
    const std::optional<QString>& activityID() const { return m_id; }

private:
    std::optional<QString> m_id;
    bool m_wanted = false;
    AnimatedValue m_width;
    AnimatedValue m_height;
    AnimatedValue m_opacity;
};

} // namespace vesk
