#pragma once

#include "vesk/core/HomeModel.h"
#include "vesk/core/Published.h"
#include "vesk/home/HomeActions.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <array>

class QPainter;

namespace vesk::HomeUI {

// The minute ruler: ticks 11 points apart around the chosen length with the orange needle in the
// middle. Dragging it scrubs the home model's minutes (leftward raises them); the arrow keys step
// one minute without the tick sound. When a scrub ends (a drag here or a swipe on the island) the
// ticks settle from where the scrub left them onto the whole minute, and the needle shortens, on
// the standard spring.
class Ruler final : public QWidget {
    Q_OBJECT
public:
    static constexpr double tickSpacing = HomeModel::pointsPerMinute;
    static constexpr double visibleDistance = 25.5;

    Ruler(HomeModel& model, double height, AnimationEngine* engine = nullptr, QWidget* parent = nullptr);

    // Opacity of a minor tick `distance` minutes from the ruler value.
    static double minorOpacity(double distance);
    // Opacity of a major tick (every fifth minute).
    static double majorOpacity(double distance);
    // The minutes drawn on a ruler `width` wide at `value`: the first and the last.
    static std::pair<int, int> drawnRange(double width, double value);
    // Draws the ruler at `value` into `size`; `dragging` lengthens the needle.
    static void draw(QPainter& painter, const QSizeF& size, double value, bool dragging);
    // The same with the needle `stretch` of the way (0…1) from its resting to its dragging length.
    static void draw(QPainter& painter, const QSizeF& size, double value, double stretch);

    // The accessible adjustment: one minute up or down, within 1…180.
    void adjust(bool increment);
    // The value drawn now: the drag's, the minutes, or on the way between after a scrub.
    double value() const;
    // How far the needle is lengthened now (1 while dragging).
    double needleStretch() const { return m_stretch.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void endDrag();
    void updateAccessibleValue();

    HomeModel& m_model;
    QPointF m_pressAt;
    bool m_dragging = false;
    AnimatedValue m_shown;
    AnimatedValue m_stretch;
    Subscription m_minutes;
    Subscription m_drag;
};

// The timer tab: the chosen length as a large clock, the ruler, four preset chips and Start. It
// only chooses and starts: a running timer shows in its place.
class TimerTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> presets{5, 10, 15, 25};
    static constexpr double readoutHeight = 63;
    static constexpr double rulerHeight = 40;
    static constexpr double controlsHeight = 28;
    static constexpr double spacing = 8;

    static QColor timerOrange(); // 255, 158, 10
    static QColor startGreen();  // 48, 209, 89

    TimerTab(HomeModel& model, HomeActions actions, AnimationEngine* engine = nullptr, QWidget* parent = nullptr);

    // The clock text of the chosen minutes, and the hint below it.
    QString clockText() const;
    QString hintText() const;
    Ruler* ruler() const { return m_ruler; }
    QList<QAbstractButton*> presetButtons() const { return m_chips; }
    QAbstractButton* startButton() const { return m_start; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    HomeModel& m_model;
    HomeActions m_actions;
    Ruler* m_ruler;
    QList<QAbstractButton*> m_chips;
    QAbstractButton* m_start;
    Subscription m_minutes;
    Subscription m_drag;
};

} // namespace vesk::HomeUI
