#pragma once

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QAbstractButton>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace vesk {

// The look of compact list-row buttons: a faint fill (white 0.12, 0.22 while pressed) in the
// button's shape with a hairline edge (white 0.18, 0.6 pt), 9 points of side padding, at least
// 24 × 24, drawn 5 % smaller while pressed. The shape is also the hit area.
struct RowButtonStyle {
    AnyShape shape = CapsuleShape{};

    static constexpr double horizontalPadding = 9;
    static constexpr double minimumSide = 24;

    // The button's size for a label of `label` size.
    static QSizeF sizeFor(const QSizeF& label);

    // Fill opacity and scale part of the way from released (0) to pressed (1).
    static double fillOpacity(double pressProgress);
    static double scale(double pressProgress);
    // The press scale about the centre of `rect`.
    static QTransform transform(const QRectF& rect, double pressProgress);

    // Fill and hairline of the button at `rect`, with the press scale applied.
    void paintBackground(QPainter& painter, const QRectF& rect, double pressProgress) const;
    bool hits(const QRectF& rect, const QPointF& point) const;
};

// A list-row button drawn with RowButtonStyle: a text or a symbol label, the press eased out over
// 0.12 s.
class RowButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(AnimationEngine* engine, QWidget* parent = nullptr);

    void setShape(AnyShape shape);
    // A symbol label (drawn 11 pt, white) instead of the text.
    void setSymbol(const QString& name);

    double pressProgress() const { return m_press.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    RowButtonStyle m_style;
    QString m_symbol;
    AnimatedValue m_press;
};

} // namespace vesk
