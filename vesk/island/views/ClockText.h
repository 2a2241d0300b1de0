#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace vesk {

// A fixed text, or the time elapsed since a moment as a clock ("m:ss", "h:mm:ss"), in a monospaced-
// digit font. It repaints only when the visible text changes, and ticks (once a second, just after
// each whole second of elapsed time) only while it is shown with a running count.
class ClockText final : public QWidget {
    Q_OBJECT
public:
    ClockText(QWidget* parent, Scheduler& scheduler, Clock clock = systemClock());
    ~ClockText() override;

    struct Config {
        std::optional<QDateTime> since; // count up from this moment
        std::optional<QString> fixed;   // shown instead of a clock; wins over `since`
        double size = 11;               // font size in points
        QFont::Weight weight = QFont::Normal;
        QColor color = Qt::white;
        Qt::Alignment alignment = Qt::AlignLeft;
        QString accessibilityLabel = QStringLiteral("Time");
    };
    // Updates every field; a change of `since` or `fixed` realigns the tick to the new source.
    void update(const Config& config);

    // The text of `seconds` (rounded up, negative as 0): "%d:%02d", from an hour on "%d:%02d:%02d".
    static QString clockText(double seconds);

    // The text currently due: `fixed`, else the clock of whole elapsed seconds, else empty.
    QString currentText() const;
    QString shownText() const { return m_shown; }
    bool isTicking() const { return m_tick.isPending(); }
    // When the next tick is due, in seconds of the scheduler from the last (re)start.
    std::optional<double> nextTickDelay() const { return m_nextDelay; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // One-line text rectangle, vertically centred in `bounds`.
    QRectF textRect(const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void restartTimer();
    void scheduleTick(double delay);
    QFont makeFont(double size, QFont::Weight weight) const;

    Scheduler* m_scheduler;
    Clock m_clock;
    std::optional<QDateTime> m_since;
    std::optional<QString> m_fixed;
    QFont m_font;
    QColor m_color = Qt::white;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QString m_label = QStringLiteral("Time");
    QString m_shown;
    std::optional<double> m_nextDelay;
    ScheduledWork m_tick;
};

} // namespace vesk
