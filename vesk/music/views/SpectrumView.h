#pragma once

#include "vesk/island/motion/LoopingValue.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>

namespace vesk {

class AnimationEngine;

// The four-bar level meter that stands for playing music. It measures nothing: while it moves each
// bar follows a precomputed six-second loop of two summed sine waves, played linearly from one
// looping value; resting (not playing) or still (playing without motion) no timer runs.
// The loop runs only while the view is shown. It is placed as 16 wide (`footprintWidth`), 14 high
// when tall, else 12; the fourth bar (x 14, 3 wide) overhangs that frame to 17, so the widget is
// `drawnWidth` wide and placers lay it out by its footprint.
class SpectrumView final : public QWidget {
    Q_OBJECT
public:
    struct Input {
        bool playing = false;
        bool moving = false;
        bool tall = false;
        QColor color;
        bool operator==(const Input&) const = default;
    };

    static constexpr int samples = 72;
    static constexpr double loopSeconds = 6;
    static constexpr std::array<double, 4> barX{0, 5, 9, 14};
    static constexpr double barWidth = 3;
    static constexpr double restHeight = 5;
    static constexpr int frameIntervalMs = 33;
    static constexpr int footprintWidth = 16;
    static constexpr int drawnWidth = 17;

    // The loop of one bar: 73 heights, the last equal to the first.
    static std::array<double, samples + 1> levels(int bar, bool tall);
    static double baseHeight(int bar, bool tall);
    static int viewHeight(bool tall) { return tall ? 14 : 12; }
    // What a spectrum shows for a song: it moves only while playing, with motion allowed and the
    // island visible; white without a tint, faded while not playing.
    static Input input(bool playing, bool tall, const std::optional<QColor>& tint, bool reduceMotion, bool visible);

    explicit SpectrumView(AnimationEngine* engine, QWidget* parent = nullptr);

    // An identical input changes nothing, so a running loop never restarts.
    void apply(const Input& input);
    const std::optional<Input>& state() const { return m_state; }
    // Heights of the four bars as drawn now.
    std::array<double, 4> heights() const;
    bool isMoving() const { return m_loop.isRunning(); }
    // The bar's rectangle in the view: centred vertically, growing equally up and down.
    QRectF barRect(int bar) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<Input> m_state;
    std::array<std::array<double, samples + 1>, 4> m_levels{};
    LoopingValue m_loop;
};

} // namespace vesk
