#pragma once

#include "vesk/island/motion/LoopingValue.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace vesk {

// A recording-style dot that breathes (45 % to full opacity and back every 1.8 s) inside a still,
// thin ring. Always 16 × 16; it breathes only while shown.
class PulseDot final : public QWidget {
    Q_OBJECT
public:
    explicit PulseDot(AnimationEngine* engine, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    struct Layout {
        QRectF ring; // the ellipse the ring is stroked on
        QRectF dot;
    };
    static Layout layout(const QRectF& bounds);

    double dotOpacity() const;
    bool isBreathing() const { return m_breathe.isRunning(); }
    int layoutPasses() const { return m_layoutPasses; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    LoopingValue m_breathe;
    Layout m_layout;
    int m_layoutPasses = 0;
};

} // namespace vesk
