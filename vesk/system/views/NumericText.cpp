/*
 * Lays out and paints a whole number whose digits roll from one value to the next. The setters
 * record the two ends in m_from and m_to and drive m_progress, whose steps are passed on to
 * onChange so the owner can repaint. Painting turns that state into positioned characters through
 * the static glyphs, which depends on its arguments alone.
 */
#include "vesk/system/views/NumericText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// How far a rolling digit travels, in line heights.
constexpr double travel = 0.6;

} // namespace

NumericText::NumericText(AnimationEngine* engine, int value) : m_from(value), m_to(value), m_progress(engine, 1)
{
    // onChange is looked up on each step, so it may be set after construction. The lambda holds
    // this, so it is valid only while the object stays at its address.
    m_progress.onChange = [this](double) {
        if (onChange)
            onChange();
    };
}

std::vector<NumericText::Glyph> NumericText::glyphs(const QString& from, const QString& to, double progress, double cell)
{
    // Keeps opacities within 0 and 1 when a spring overshoots; a progress that is not finite
    // counts as a finished roll.
    const double t = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
    const qsizetype nFrom = from.size(), nTo = to.size();
    const qsizetype places = std::max(nFrom, nTo);
    // Old digits leave upward and new ones rise from below when the number grows; the other way
    // when it shrinks.
    const double direction = to.toLongLong() >= from.toLongLong() ? -1.0 : 1.0;
    std::vector<Glyph> out;
    // Places counted from the units, so a digit keeps its place value while the width changes.
    for (qsizetype place = places - 1; place >= 0; --place) {
        // From 99 to 100 the units move from cell 1 to cell 2, and the new hundreds digit from
        // cell -1 to cell 0.
        const double xFrom = double(nFrom - 1 - place) * cell;
        const double xTo = double(nTo - 1 - place) * cell;
        const double x = xFrom + (xTo - xFrom) * t;
        const QChar a = place < nFrom ? from.at(nFrom - 1 - place) : QChar();
        const QChar b = place < nTo ? to.at(nTo - 1 - place) : QChar();
        // An equal digit is emitted once at full opacity, but its x still eases when the number of
        // places changes.
        if (!a.isNull() && a == b) {
            out.push_back({a, x, 0, 1});
            continue;
        }
        // At t 0.25 of a growing number the old digit is 0.15 lines up at opacity 0.75, and the
        // new one 0.45 lines down at 0.25.
        if (!a.isNull() && t < 1)
            out.push_back({a, x, direction * travel * t, 1 - t});
        if (!b.isNull() && t > 0)
            out.push_back({b, x, -direction * travel * (1 - t), t});
    }
    return out;
}

double NumericText::digitCell(const QFont& font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (char c = '0'; c <= '9'; ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QChar::fromLatin1(c)));
    return widest;
}

double NumericText::tabularWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font);
    double width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

void NumericText::paintTabular(QPainter& p, const QRectF& box, const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font);
    const double line = metrics.height();
    const double top = box.center().y() - line / 2;
    // No pen is set here: the text takes the colour the caller has put on the painter.
    p.save();
    p.setFont(font);
    double x = box.left();
    for (const QChar c : text) {
        const double advance = c.isDigit() ? cell : metrics.horizontalAdvance(c);
        p.drawText(QRectF(x, top, advance, line), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, QString(c));
        x += advance;
    }
    p.restore();
}

void NumericText::paint(QPainter& p, const QRectF& box, const QFont& font, const QColor& color, const QString& from,
                        const QString& to, double progress)
{
    const double cell = digitCell(font);
    const QFontMetricsF metrics(font);
    const double line = metrics.height();
    const double top = box.center().y() - line / 2;
    p.save();
    p.setFont(font);
    p.setPen(color);
    // Rolling digits stray up to 0.6 lines from their row, and the clip cuts them off at the box.
    p.setClipRect(box);
    // Multiplied into each digit's opacity, so a number inside a fading view fades with it.
    const double base = p.opacity();
    for (const Glyph& g : glyphs(from, to, progress, cell)) {
        p.setOpacity(base * g.opacity);
        p.drawText(QRectF(box.left() + g.x, top + g.dy * line, cell, line), Qt::AlignCenter | Qt::TextSingleLine,
                   QString(g.ch));
    }
    p.restore();
}

void NumericText::setValue(int value, const Animation& animation)
{
    // Compared with the target rather than the digits on screen, so repeating a value mid-roll
    // does not restart the roll.
    if (value == m_to)
        return;
    // Mid-roll the new roll starts from whichever value shows more.
    m_from = m_progress.value() < 0.5 ? m_from : m_to;
    // Replaced only after m_from, which may need the old target: setting 9 during a roll from 3 to
    // 4 starts from 3 at progress 0.3 and from 4 at 0.7.
    m_to = value;
    m_progress.setImmediately(0);
    m_progress.animateTo(1, animation);
    if (onChange)
        onChange();
}

void NumericText::setImmediately(int value)
{
    m_from = m_to = value;
    m_progress.setImmediately(1);
    if (onChange)
        onChange();
}

void NumericText::paint(QPainter& p, const QRectF& box, const QFont& font, const QColor& color) const
{
    paint(p, box, font, color, QString::number(m_from), QString::number(m_to), m_progress.value());
}

} // namespace vesk
