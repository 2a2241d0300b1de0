#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Scheduler.h"
#include "vesk/island/AnimationEngine.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace vesk {

// The phase of a pill that leaves or rejoins the notch.
enum class PillBeat { emerging, detached, returning };
QString toString(PillBeat beat);

// A value that moves between 0 and 1 for as long as it runs: back and forth (autoreverse), or
// from 0 to 1 again and again (restart; the animation's delay is the pause before each run). It
// moves only while started and while its engine can be seen; stop() puts it at rest.
class LoopingValue final {
public:
    enum class Mode { autoreverse, restart };

    LoopingValue(AnimationEngine* engine, Animation run, Mode mode);
    ~LoopingValue();
    LoopingValue(const LoopingValue&) = delete;
    LoopingValue& operator=(const LoopingValue&) = delete;

    void start();
    // Ends the loop; the value rests at `rest` at once.
    void stop(double rest = 0);
    bool isRunning() const { return m_running; }
    double value() const { return m_value.value(); }

    // Called with every new value.
    std::function<void(double)> onChange;

private:
    void next();

    QPointer<AnimationEngine> m_engine;
    Animation m_run;
    Mode m_mode;
    AnimatedValue m_value;
    bool m_running = false;
    QMetaObject::Connection m_frame;
};

// A fixed text, or the time elapsed since a moment as a clock ("m:ss", "h:mm:ss"), in a monospaced-
// digit font. It repaints only when the visible text changes, and ticks (once a second, just after
// each whole second of elapsed time) only while it is shown with a running count.
class ClockText final : public QWidget {
    Q_OBJECT
public:
    explicit ClockText(QWidget* parent = nullptr, Scheduler* scheduler = nullptr, Clock clock = systemClock());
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
    bool isTicking() const { return m_tickPending; }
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
    bool m_tickPending = false;
    std::optional<double> m_nextDelay;
    std::shared_ptr<int> m_tickToken = std::make_shared<int>(0);
};

// A recording-style dot that breathes (45 % to full opacity and back every 1.8 s) inside a still,
// thin ring. Always 16 × 16; it breathes only while shown.
class PulseDot final : public QWidget {
    Q_OBJECT
public:
    explicit PulseDot(AnimationEngine* engine, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    struct Layout {
        QRectF ring; // the ellipse the ring is stroked on
        QRectF dot;
    };
    static Layout layout(const QRectF& bounds);

    double dotOpacity() const;
    bool isBreathing() const { return m_breathe.isRunning(); }
    int layoutPasses() const { return m_layoutPasses; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    LoopingValue m_breathe;
    Layout m_layout;
    int m_layoutPasses = 0;
};

} // namespace vesk
