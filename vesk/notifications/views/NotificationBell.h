#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <QWidget>

namespace vesk {

// The ringing bell: each ring() wiggles it twice and pulses its waves three times.
class NotificationBell final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationBell(AnimationEngine* engine, QWidget* parent = nullptr);
    void ring();
    int rings() const { return m_rings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedValue m_ringing; // 1 → 0 over one ring
    int m_rings = 0;
};

} // namespace vesk
