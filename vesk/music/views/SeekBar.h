#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/core/SystemEventRecords.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// The live seek bar: elapsed time, a slider and the remaining time. It is never told the position:
// it reads it from the payload's reading and its date, redrawing once a second while playing and
// hourly otherwise. A drag shows the dragged time; the release seeks there and the bar holds that
// point for 0.8 s, until the source reports the new position. 14 high.
class SeekBar final : public QWidget {
    Q_OBJECT
public:
    // What the bar shows at one moment.
    struct Reading {
        double duration = 0;
        double position = 0; // shown: the dragged point while dragging
        double fraction = 0; // slider value, 0…1
        bool enabled = false;
        QString elapsed;
        QString remaining;
        bool operator==(const Reading&) const = default;
    };
    static Reading read(const NowPlayingInfo& info, const QDateTime& now, std::optional<double> dragFraction);
    // The accessibility adjustment: ±10 s within the track; none without a duration.
    static std::optional<double> adjusted(const NowPlayingInfo& info, const QDateTime& now, bool increment);

    struct Style {
        double timeFont = 11;
        double timeOpacity = 0.6;
    };

    SeekBar(Scheduler& scheduler, Clock clock, Style style, QWidget* parent = nullptr);

    void setInfo(const NowPlayingInfo& info);
    const NowPlayingInfo& info() const { return m_info; }
    void setOnSeek(std::function<void(double)> seek) { m_seek = std::move(seek); }
    Reading reading() const { return read(m_info, m_clock(), m_drag); }
    std::optional<double> dragFraction() const { return m_drag; }
    // The slider's track in the bar's coordinates.
    QRectF trackRect() const;
    bool isTicking() const { return m_tick.isPending(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void dragTo(double x);
    void scheduleTick();
    double labelWidth() const;

    Scheduler& m_scheduler;
    Clock m_clock;
    Style m_style;
    NowPlayingInfo m_info;
    std::optional<double> m_drag;
    bool m_dragging = false;
    std::function<void(double)> m_seek;
    ScheduledWork m_tick;
    ScheduledWork m_clearDrag;
};

} // namespace vesk
