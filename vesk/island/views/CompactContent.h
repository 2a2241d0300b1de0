#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ActivityViewRouting.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// Three small views that show one activity in very little room: the floating island's long compact
// strip, a 15 pt round glyph, and the ringing bell of a missed notification. They only read the
// activity they are given and never act.
namespace vesk {
class IslandViews;
}

namespace vesk::IslandCompact {

// What the views run on: the scheduler (required) and clock of the timer clock, the engine of the
// bell, and the registered views (none: the island's defaults).
struct Environment {
    Scheduler* scheduler = nullptr;
    Clock clock = systemClock();
    AnimationEngine* engine = nullptr;
    const IslandViews* views = nullptr;
};

// Pieces that belong to other areas (the music spectrum and artwork, the recording dot, the
// artwork's colour). The areas register theirs with the island's views at launch; plain defaults
// draw the rest.
struct Parts {
    // The small music spectrum (moving while playing), or the skip glyph while a skip lives.
    std::function<QWidget*(bool playing, bool tall, std::optional<QColor> tint, QWidget* parent)> spectrum;
    // The artwork in a square of `size` with corner radius `radius`; empty without data.
    std::function<QWidget*(const std::optional<QByteArray>& data, double size, double radius, QWidget* parent)> art;
    // The pulsing red recording dot (default: the shared pulse dot in red).
    std::function<QWidget*(QWidget* parent)> recordingDot;
    // The artwork's tint; none without data or when the data is no picture.
    std::function<std::optional<QColor>(const std::optional<QByteArray>& data)> averageColor;
};
// The plain defaults (a still spectrum, the artwork as is, its average colour; no recording dot).
Parts defaultParts();

// Colours of the compact views.
QColor timerAmber();  // 255, 214, 10
QColor timerOrange(); // 255, 158, 10
QColor downloadBlue(); // 10, 132, 255
// The compact value font: system 11 pt semibold.
const QFont& valueFont();

// The text of a download's percentage: 100 when completed, else the progress × 100 rounded half
// away from zero (0 without progress; a progress outside 0…1 or not a number is held to 0…100).
QString downloadPercentText(const Activity& activity);

// The timer clock's schedule: the date the text is computed for at `now` (the latest tick at or
// before it), and when the next tick is due; none when the text no longer changes.
struct TimerTick {
    QDateTime shownFor;
    std::optional<QDateTime> next;
};
TimerTick timerTick(const TimerInfo& info, bool completed, const QDateTime& now);
// The clock text of a timer shown for `date`: "0:00" when completed, the paused remainder while
// paused, else the time left to the end date.
QString timerText(const TimerInfo& info, bool completed, const QDateTime& date);

// The long compact strip: 164 wide, `height` high, the activity's glyph at its leading end and its
// live value at its trailing end (12 pt inside either end).
class Compact final : public ActivityView {
    Q_OBJECT
public:
    Compact(const Activity& activity, double height, Environment env, QWidget* parent = nullptr);
    ~Compact() override;

    void update(const ActivityViewInput& input) override;
    using ActivityView::update;
    void setHeight(double height);

    static constexpr double width = 164;

    // The leading and trailing cells in a strip of `size`.
    static QRectF leadingCell(const QSizeF& size, const QSizeF& content);
    static QRectF trailingCell(const QSizeF& size, const QSizeF& content);

    // The text of the trailing cell (timer clock or download percentage); empty for other kinds.
    QString valueText() const { return m_text; }
    QColor valueColor() const { return m_textColor; }
    QWidget* leadingView() const { return m_leading; }
    QWidget* trailingView() const { return m_trailing; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void place();
    void refreshTimerText(const QDateTime& shownFor);
    void scheduleTick();

    Activity m_activity;
    double m_height;
    Environment m_env;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    QSizeF m_leadingSize;
    QSizeF m_trailingSize;
    QString m_text;
    QColor m_textColor = Qt::white;
    ScheduledWork m_tick;
};

// A white bell that wiggles three times each time it comes on screen.
class RingingBell final : public QWidget {
    Q_OBJECT
public:
    explicit RingingBell(AnimationEngine* engine, QWidget* parent = nullptr);

    int ring() const { return m_ring; }
    double angle() const; // the wiggle's rotation now, in degrees

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_ring = 0;
    AnimatedValue m_phase;
};

// One round glyph of 15 × 15 for an activity, where only a dot of room is left.
class Minimal final : public ActivityView {
    Q_OBJECT
public:
    explicit Minimal(const Activity& activity, Environment env, QWidget* parent = nullptr);

    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    static constexpr double side = 15;
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override { return {15, 15}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();

    Activity m_activity;
    Environment m_env;
    QPointer<QWidget> m_content;
    double m_contentScale = 1;
};

} // namespace vesk::IslandCompact
