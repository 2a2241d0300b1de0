#pragma once

#include "vesk/core/ActivityPayload.h" // TimerInfo
#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"

#include <QColor>
#include <QDateTime>
#include <QPainterPath>
#include <QWidget>

#include <memory>
#include <optional>

namespace vesk {

// A countdown timer's progress as a thin ring that fills clockwise from twelve o'clock. The fill is
// a pure function of the timer and the clock, so the ring is always right (after a sleep too); while
// the timer runs and the ring is shown it repaints only as often as the arc visibly moves, and not
// at all while paused, finished or hidden.
class LiveRing final : public QWidget {
    Q_OBJECT
public:
    LiveRing(QWidget* parent, Scheduler& scheduler, Clock clock = systemClock());

    struct Config {
        TimerInfo info;
        bool completed = false;
        double diameter = 20;
        double thickness = 3;
        QColor color = Qt::white;

        bool operator==(const Config&) const = default;
    };
    // Repeated updates with the same data leave the ring alone.
    void update(const Config& config);
    const std::optional<Config>& config() const { return m_config; }

    // How much of the timer has elapsed at `now`: 1 when completed; with a positive duration
    // 1 − left / duration clamped to 0…1 (left = the paused remainder, or the time to the end date);
    // 0 when the duration is not positive.
    static double elapsedFraction(const TimerInfo& info, bool completed, const QDateTime& now);
    // Whether the arc is moving at `now`: running, not completed and with time left.
    static bool isRunning(const TimerInfo& info, bool completed, const QDateTime& now);

    // The circle both the track and the arc are stroked on: radius min(w, h) / 2 − thickness / 2
    // around the centre of `bounds`.
    static QRectF ringRect(const QRectF& bounds, double thickness);
    // The arc covering `fraction` of the circle, clockwise from twelve o'clock.
    static QPainterPath arcPath(const QRectF& bounds, double thickness, double fraction);

    // The fraction drawn now.
    double shownFraction() const;
    bool isTicking() const { return m_tick.isPending(); }
    int paintCount() const { return m_paints; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void scheduleTick();

    Scheduler* m_scheduler;
    Clock m_clock;
    std::optional<Config> m_config;
    int m_paints = 0;
    ScheduledWork m_tick;
};

} // namespace vesk
