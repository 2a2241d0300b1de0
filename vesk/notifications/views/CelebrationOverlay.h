#pragma once

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/LoopingValue.h"
#include "vesk/notifications/Celebration.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace vesk {

// The festive particles of an occasion over a pill (looping, inside its capsule) or a card (once,
// for 4.2 s). Frames come from the island's animation engine, at most one per engine frame, and stop
// once a one-shot overlay is done. Draws nothing while motion is reduced (asked at every frame, so a
// switch of the desktop's option stops or resumes a looping overlay); takes no pointer input.
class CelebrationOverlay final : public QWidget {
    Q_OBJECT
public:
    CelebrationOverlay(Celebration::Kind kind, bool loops, double strength, AnimationEngine* engine,
                       std::function<bool()> reduceMotion, QWidget* parent = nullptr);
    ~CelebrationOverlay() override;

    // Seconds since the overlay was first shown.
    double elapsed() const;
    bool isDone() const;
    // Paints the frame at `t` onto a canvas of `size`.
    void paintFrame(QPainter& painter, double t, const QSizeF& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool reduced() const { return m_reduceMotion && m_reduceMotion(); }
    // Starts or ends the loop as motion is allowed or reduced.
    void followMotion();

    Celebration::Kind m_kind;
    bool m_loops;
    double m_strength;
    std::function<bool()> m_reduceMotion;
    QPointer<AnimationEngine> m_engine;
    double m_start = 0;
    AnimatedValue m_oneShot;                // 0 → 1 over 4.2 s, then the engine rests
    std::unique_ptr<LoopingValue> m_looping; // only while looping
};

} // namespace vesk
