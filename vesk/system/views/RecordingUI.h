#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/views/ActivityView.h"

namespace vesk {

class AnimationEngine;
class ClockText;
class PulseDot;

// The recording activity's views: the pulsing red dot left of the notch with the elapsed time on
// its right, and the pill.
namespace RecordingUI {

struct Environment {
    Scheduler* scheduler = nullptr;
    Clock clock = systemClock();
    AnimationEngine* engine = nullptr;
};

// sRGB 255, 69, 58.
QColor red();

PillContent pillContent(const Activity& activity);

// The pulsing dot in red, 16 × 16, read as "Recording".
class Dot final : public QWidget {
    Q_OBJECT
public:
    explicit Dot(AnimationEngine* engine, QWidget* parent = nullptr);
    PulseDot* pulse() const { return m_pulse; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PulseDot* m_pulse;
};

class CompactWings final : public ActivityView {
    Q_OBJECT
public:
    static constexpr double wingWidth = 49;

    CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    Dot* dot() const { return m_dot; }
    ClockText* clock() const { return m_clock; }
    static QRectF leftWing(const QSizeF& size, const QSizeF& notch);
    static QRectF rightWing(const QSizeF& size, const QSizeF& notch);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    ActivityViewInput m_input;
    Dot* m_dot;
    ClockText* m_clock = nullptr;
};

} // namespace RecordingUI

} // namespace vesk
