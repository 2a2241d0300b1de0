#pragma once

#include "vesk/island/views/VeskPressStyle.h"

#include <QAbstractButton>

namespace vesk {

class AnimationEngine;

// The round toggle of the up-next list (40 × 40): a list glyph while the list is closed, a cross
// over a faint white circle while it shows. A click is announced as `clicked`; the owner flips
// the list and tells the button with setShowing.
class QueueButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit QueueButton(AnimationEngine* engine, QWidget* parent = nullptr);

    void setShowing(bool showing);
    bool isShowing() const { return m_showing; }

    QSize sizeHint() const override { return {40, 40}; }
    bool hitButton(const QPoint& pos) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showing = false;
    VeskPressStyle m_press;
};

} // namespace vesk
