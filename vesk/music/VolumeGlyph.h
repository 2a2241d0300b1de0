#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace vesk {

// The speaker that shows a level: the struck-through speaker when silent (muted, or a level of
// 0.001 or below), else the speaker whose three waves light up with the level. A new level is
// reached with a critically damped spring of 0.25 s. Each time it turns silent or audible the
// symbols swap (the old one shrinks away as the new one grows in) and the speaker bounces downward.
class VolumeGlyph final : public QWidget {
    Q_OBJECT
public:
    explicit VolumeGlyph(AnimationEngine* engine = nullptr, QWidget* parent = nullptr);

    void setLevel(double level, bool muted);
    void setColor(const QColor& color);
    // The glyph's size in points (its font size).
    void setPointSize(double size);

    double level() const { return m_level; }
    // The level the waves show now (on its way to `level`).
    double shownLevel() const { return m_shown.value(); }
    bool muted() const { return m_muted; }
    QColor color() const { return m_color; }

    static bool isSilent(double level, bool muted);
    // "speaker.slash.fill" when silent, else "speaker.wave.3.fill".
    static QString symbolName(double level, bool muted);
    // How many of the three waves are lit: none below a third, all from two thirds on (the level
    // counts as at least 0.01).
    static int litWaves(double level, bool muted);
    // Draws the glyph centred in `box` at `pointSize`; unlit waves at a quarter of the colour's opacity.
    static void paint(QPainter& painter, const QRectF& box, double pointSize, double level, bool muted,
                      const QColor& color);

    // The swap and the bounce that follow a change between silent and audible, `elapsed` seconds
    // after it: the outgoing symbol's and the incoming one's scale and opacity, and the glyph's
    // downward offset (in point sizes) and vertical squash. At rest outside the track.
    struct Swap {
        double outScale = 1;
        double outOpacity = 0;
        double inScale = 1;
        double inOpacity = 1;
        double drop = 0;
        double squash = 1;

        bool operator==(const Swap&) const = default;
    };
    static constexpr double swapDuration = 0.2;
    static constexpr double bounceDuration = 0.5;
    static Swap swapAt(double elapsed);
    // True while the swap or the bounce plays.
    bool isSwapping() const;
    Swap swap() const;
protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0;
    bool m_muted = false;
    QColor m_color = Qt::white;
    double m_pointSize = 17;
    AnimatedValue m_shown;
    AnimatedValue m_swapDriver; // keeps the engine's frames coming while the swap plays
    double m_swapStart = 0;
    bool m_wasSilent = false; // the symbol being swapped away
    bool m_hasLevel = false;  // the first level shows at once
};

} // namespace vesk
