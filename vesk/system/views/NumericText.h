#pragma once

#include "vesk/island/motion/AnimationEngine.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

class QPainter;

namespace vesk {

// A whole number drawn with tabular digits that rolls to a new value: the digits that change slide
// out and fade while their replacements slide in from the other side (upward when the number
// grows, downward when it shrinks); unchanged digits stay put, and places gained or lost fade in or
// out while the number's width eases to its new length.
//
// Qt 6.4 offers no switch for the font's tabular figures, so each digit is centred in a cell as
// wide as the font's widest digit: the number's width then depends only on how many digits it has.
class NumericText final {
public:
    explicit NumericText(AnimationEngine* engine = nullptr, int value = 0);

    // One character as drawn: its cell's left edge from the number's start, its vertical offset in
    // line heights, and its opacity.
    struct Glyph {
        QChar ch;
        double x = 0;
        double dy = 0;
        double opacity = 1;

        bool operator==(const Glyph&) const = default;
    };

    // The characters of a roll from `from` to `to` at `progress` (0 = `from`, 1 = `to`; springs may
    // step slightly past either end), laid out in cells of `cell` width, aligned to the leading edge.
    static std::vector<Glyph> glyphs(const QString& from, const QString& to, double progress, double cell);
    // The width of the font's widest digit.
    static double digitCell(const QFont& font);
    // Any text with tabular digits: each digit takes a digit cell, other characters their own
    // advance. `tabularWidth` is the width `paintTabular` draws, leading-aligned and vertically
    // centred in `box`.
    static double tabularWidth(const QFont& font, const QString& text);
    static void paintTabular(QPainter& painter, const QRectF& box, const QFont& font, const QString& text);
    // `text` (digits and a sign) drawn at `progress` of a roll from `from`, leading-aligned and
    // vertically centred in `box`.
    static void paint(QPainter& painter, const QRectF& box, const QFont& font, const QColor& color, const QString& from,
                      const QString& to, double progress);

    int value() const { return m_to; }
    // How far the roll toward `value` has come (1 once it landed).
    double progress() const { return m_progress.value(); }
    bool isRolling() const { return m_progress.isMoving(); }

    // Rolls to `value` with `animation`; a value set mid-roll starts a new roll from the one shown.
    void setValue(int value, const Animation& animation);
    void setImmediately(int value);

    void paint(QPainter& painter, const QRectF& box, const QFont& font, const QColor& color) const;

    // Called on every frame of a roll.
    std::function<void()> onChange;

private:
    int m_from;
    int m_to;
    AnimatedValue m_progress;
};

} // namespace vesk
