#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/views/ActivityView.h"

#include <QPointer>

#include <functional>

namespace vesk {

class AnimationEngine;
class LiveRing;
class SymbolButton;

// The timer activity's views: its pill, its wings beside the notch, its glyph among shared wings
// and its detail card with the running clock and the reset, pause/resume and cancel buttons.
namespace TimerUI {

// What the views run on: the scheduler and clock of the rings and the clock text, the engine of
// the button presses.
struct Environment {
    Scheduler* scheduler = nullptr;
    Clock clock = systemClock();
    AnimationEngine* engine = nullptr;
};

QColor timerYellow(); // 255, 214, 10
QColor timerOrange(); // 255, 158, 10
QColor timerRed();    // 255, 69, 58

PillContent pillContent(const Activity& activity);

// A still ring: a white 16 % track and the arc of `progress` clockwise from the top, stroked inside
// the frame.
class Ring final : public QWidget {
    Q_OBJECT
public:
    Ring(double progress, double thickness, const QColor& color, QWidget* parent = nullptr);
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
    double m_thickness;
    QColor m_color;
};

// The 18 pt ring of the timer (a full still ring without a timer payload).
class WingGlyph final : public ActivityView {
    Q_OBJECT
public:
    WingGlyph(const ActivityViewInput& input, Environment env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    QWidget* ring() const { return m_ring; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    Activity m_activity;
    Environment m_env;
    QPointer<QWidget> m_ring;
};

// The live ring in the left wing once the entrance is over; the right wing stays empty.
class CompactWings final : public ActivityView {
    Q_OBJECT
public:
    CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    LiveRing* ring() const { return m_ring; }
    // Whether the ring shows for this activity.
    static bool showsRing(const Activity& activity);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    ActivityViewInput m_input;
    LiveRing* m_ring;
};

// The running timer: a large live ring beside the clock and the label, the three buttons below.
class Running final : public QWidget {
    Q_OBJECT
public:
    Running(const Activity& activity, std::function<void(const QString& action)> perform, Environment env,
            QWidget* parent = nullptr);
    ~Running() override;
    void setActivity(const Activity& activity);

    QString clockText() const { return m_clock; }
    QString subtitleText() const;
    SymbolButton* resetButton() const { return m_reset; }
    SymbolButton* middleButton() const { return m_middle; }
    SymbolButton* cancelButton() const { return m_cancel; }
    bool isTicking() const { return m_tick.isPending(); }

    static constexpr double rowHeight = 76;
    static constexpr double buttonRowHeight = 46;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();
    const TimerInfo* info() const;

    Activity m_activity;
    std::function<void(const QString&)> m_perform;
    Environment m_env;
    LiveRing* m_ring;
    SymbolButton* m_reset;
    SymbolButton* m_middle;
    SymbolButton* m_cancel;
    QString m_clock;
    ScheduledWork m_tick;
};

// The detail card: the "TIMER" header over the running timer.
class Detail final : public ActivityView {
    Q_OBJECT
public:
    Detail(const ActivityViewInput& input, ActivityViewActions actions, Environment env, QWidget* parent = nullptr);
    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    Running* running() const { return m_running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Activity m_activity;
    ActivityViewActions m_actions;
    Running* m_running = nullptr;
};

} // namespace TimerUI

} // namespace vesk
