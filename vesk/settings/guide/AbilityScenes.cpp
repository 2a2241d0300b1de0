/*
 * Draws the scenes that show what the island can do: music, calls, messages, the bell, timer,
 * clipboard, recording, volume and two screens. A scene takes the time t and builds a fresh tree
 * of layers from it, keeping nothing between calls, so its moments can be drawn in any order. It
 * turns t into a few progress numbers, derives widths, opacities, scales and texts from them, and
 * hands the finished parts to stage(). Children are placed in their parent's coordinates, so most
 * of the arithmetic is margins and centring inside a fixed design size.
 */
#include "vesk/settings/guide/ShowcaseSceneKit.h"
#include "vesk/settings/guide/ShowcaseScenes.h"
#include "vesk/settings/guide/ShowcaseTiming.h"

#include <algorithm>
#include <cmath>

namespace vesk::ShowcaseScenes {

using namespace ShowcaseParts;
using namespace Showcase::Palette;
using namespace SceneKit;
using Showcase::clamp01;
using Showcase::wholePart;

namespace {

// A circle of `side` filled `fill` carrying a centred symbol.
L roundButton(double side, const QColor& fill, const QString& symbol, double symbolSize)
{
    // Half of what the symbol leaves free goes on either side: side 36 with a symbol of 14 puts it
    // at 11, 11.
    L b = L::circle(QRectF(0, 0, side, side), fill);
    b.children.push_back(L::glyph(symbol, symbolSize, Qt::white).at((side - symbolSize) / 2, (side - symbolSize) / 2));
    return b;
}

// One screen of "Two screens": a dark display with its own small island, and its label.
L screen(const QString& label, double a, double x)
{
    // The height is the display's 104, a gap of 8 and 16 for the label, which therefore starts at
    // 112.
    L column = L::group(QRectF(x, 40, 170, 104 + 8 + 16));
    L display = L::rect(QRectF(0, 0, 170, 104), 10, greyLevel(0.12)).withBorder(white(0.14), 0.6);
    // One number tells which screen has the island: as a goes from 0 to 1 the notch widens from 44
    // to 70, the dot fades in and the label's white rises from 0.4 to 0.9.
    const double notchWidth = 44 + 26 * a;
    L dot = L::circle(QRectF(5, 2.5, 5, 5), orange).named("dot").withOpacity(a);
    display.children.push_back(topCentre(Notch{notchWidth, 10, 5, {std::move(dot)}}.layer(), 0, 0, 170).named("island"));
    column.children.push_back(std::move(display));
    L text = L::label(label, 12, QFont::Medium, white(0.4 + 0.5 * a)).named("screenLabel");
    const double w = text.frame.width();
    column.children.push_back(std::move(text).at((170 - w) / 2, 112));
    column.name = label;
    return column;
}

} // namespace

L nowPlaying(double t)
{
    const ShowcaseTiming m{t};
    // At x 0 the notch is 150 wide and the wings are transparent; at 1 it is 230 wide and they
    // show in full. Wings and notch take the same width, so they must go on sharing it to grow
    // together.
    const double x = m.E(1.95, 0.32) - m.E(3.3, 0.3);
    PillContent song;
    song.id = QStringLiteral("Paper Lanterns");
    song.title = song.id;
    song.lead = PillContent::Lead::art(std::nullopt);
    song.subtitle = QStringLiteral("Juno Marsh");
    song.ambient = orange;
    const double width = 150 + 80 * x;
    L wings = MusicWings{t, orange, width}.layer();
    wings.opacity = x;
    return stage({topCentre(PillOut{song, m.O(0.25, 0.46, 1) - m.E(1.85, 0.32)}.layer()),
                  topCentre(Notch{width, 28, 11, {std::move(wings)}}.layer()).named("island")});
}

L floatingPlayer(double t)
{
    const ShowcaseTiming m{t};
    const double k = m.O(0.25, 0.46, 1) - m.E(2.7, 0.32);
    L title = L::label(QStringLiteral("Paper Lanterns"), 13, QFont::DemiBold, Qt::white);
    // The column is never narrower than the three glyphs, 11 wide with 14 between them, 61 in all;
    // otherwise a short title would let them run into the spectrum.
    const double columnWidth = std::max(title.frame.width(), 11.0 * 3 + 14 * 2);
    const double columnHeight = title.frame.height() + 6 + 11;
    // From left to right: margin 12, art 46, gap 12, the column, gap 12, spectrum 16, margin 12. A
    // column of 90 gives a card of 200. The positions below repeat these numbers, so change them
    // together.
    const double width = 12 + 46 + 12 + columnWidth + 12 + 16 + 12;
    const double height = 12 + 46 + 12;
    L card = L::rect(QRectF(0, 0, width, height), 20, greyLevel(0.1)).withBorder(white(0.12), 0.6);
    card.shadow = L::Shadow{black(0.5), 16, {0, 8}};
    card.children.push_back(Art{orange, 46}.layer().at(12, 12));
    const double cx = 12 + 46 + 12;
    const double cy = (height - columnHeight) / 2;
    // Kept because title is moved into the card before the glyphs below it are placed.
    const double titleHeight = title.frame.height();
    card.children.push_back(std::move(title).at(cx, cy));
    double sx = cx;
    for (const char* s : {"backward.fill", "pause.fill", "forward.fill"}) {
        card.children.push_back(L::glyph(s, 11, white(0.8)).at(sx, cy + titleHeight + 6));
        sx += 11 + 14;
    }
    card.children.push_back(Spectrum{t, orange}.layer().at(width - 12 - 16, (height - 12) / 2));
    card = topCentre(std::move(card), 0, 10 + 70 * k).named("player");
    // The card grows from half size while its opacity runs ahead: at k 0.4 it is already opaque,
    // with a scale of 0.7.
    card.scale = 0.5 + 0.5 * k;
    card.opacity = clamp01(2.5 * k);
    return stage({topCentre(Notch{150, 28, 11, {}}.layer()).named("island"), std::move(card)});
}

L calls(double t)
{
    const ShowcaseTiming m{t};
    const double k = m.O(0.3, 0.46, 0.6) - m.E(2.9, 0.34);
    L row = L::group(QRectF(0, 0, 340, 104));
    const double y = 36;
    L picture = L::circle(QRectF(18, y, 44, 44), greyLevel(0.6));
    picture.gradient = L::Gradient::vertical;
    picture.fill2 = greyLevel(0.4);
    L initial = L::label(QStringLiteral("M"), 18, QFont::DemiBold, Qt::white);
    initial.rounded = true;
    // Centring needs a frame as large as the circle; the label's own frame is sized for its text.
    initial.alignment = Qt::AlignCenter;
    initial.frame = QRectF(0, 0, 44, 44);
    picture.children.push_back(std::move(initial));
    row.children.push_back(std::move(picture));
    L name = L::label(QStringLiteral("Mum"), 15, QFont::DemiBold, Qt::white);
    L kind = L::label(QStringLiteral("mobile"), 11, QFont::Normal, white(0.6));
    // Name and kind form one block, centred on the 44 tall picture. The second line is placed up
    // from the block's bottom by its own height, which leaves the gap of 2. The heights are read
    // first, since name has been moved by the time kind is placed.
    const double th = name.frame.height() + 2 + kind.frame.height();
    const double kindHeight = kind.frame.height();
    row.children.push_back(std::move(name).at(74, y + (44 - th) / 2));
    row.children.push_back(std::move(kind).at(74, y + (44 - th) / 2 + th - kindHeight));
    // Counted back from the right edge: margin 18, answer 36, gap 12, decline 36, so decline
    // starts at 238 and answer at 286. The extra 4 centres a 36 button on the 44 picture.
    row.children.push_back(roundButton(36, red, QStringLiteral("phone.down.fill"), 14).named("decline").at(340 - 18 - 36 - 12 - 36, y + 4));
    L answer = roundButton(36, green, QStringLiteral("phone.fill"), 14).named("answer").at(340 - 18 - 36, y + 4);
    // A pulse between 0.94 and 1.06 that depends on t and not on k, repeating about every 1.05 of
    // t.
    answer.scale = 1 + 0.06 * std::sin(6 * t);
    row.children.push_back(std::move(answer));
    return stage({topCentre(Morph{k, 150, {340, 104}, L::group(QRectF(0, 0, 150, 28)), std::move(row)}.layer())
                      .named("island")});
}

L messagesAndReplies(double t)
{
    const ShowcaseTiming m{t};
    // The open size, 340 by 124, is written both for the Morph and for the detail inside it; the
    // two have to agree.
    return stage({topCentre(PillOut{anaPill(QStringLiteral("Free tonight?")), m.O(0.2, 0.46, 1) - m.E(1.27, 0.24)}.layer()),
                  topCentre(Morph{m.O(1.3, 0.46, 0.6) - m.E(3.5, 0.34), 150, {340, 124}, L::group(QRectF(0, 0, 150, 28)),
                                  MessageDetail{{QStringLiteral("Yes, after 7"), QStringLiteral("Can’t tonight")},
                                                m.E(1.75, 0.25), {340, 124}}
                                      .layer()}
                                .layer())
                      .named("island")});
}

static double bellAngle(double t)
{
    // The swing lasts from 0.9 to 1.5, and its reach falls evenly from 14 to 0 so that the bell
    // comes to rest without a jump; at 1.2 the reach is 7. The sine starts at zero too, so the
    // beginning is just as smooth.
    if (!(t > 0.9 && t < 1.5))
        return 0;
    return 14 * std::sin(30 * (t - 0.9)) * (1 - (t - 0.9) / 0.6);
}

L theBellTab(double t)
{
    const ShowcaseTiming m{t};
    const double b = m.O(0.5, 0.4, 1.6);
    L bell = L::group(QRectF(0, 0, 13, 13)).named("bellStack");
    L glyph = L::glyph("bell.fill", 13, Qt::white).named("bell");
    glyph.rotation = bellAngle(t);
    // Turns about the middle of its top edge, the way a hanging bell swings, instead of about its
    // centre.
    glyph.anchor = QPointF(0.5, 0);
    bell.children.push_back(std::move(glyph));
    L badge = L::circle(QRectF(0, 0, 13, 13), red).named("badge");
    L three = L::label(QStringLiteral("3"), 8, QFont::Bold, Qt::white);
    three.alignment = Qt::AlignCenter;
    three.frame = QRectF(0, 0, 13, 13);
    badge.children.push_back(std::move(three));
    badge.offset = QPointF(7, -6);
    // A negative scale would draw the badge mirrored, so a b below 0 counts as 0.
    badge.scale = std::max(b, 0.0);
    bell.children.push_back(std::move(badge));
    L row = compactRow(230, 10, {Art{orange, 18}.layer()}, {std::move(bell)});
    // The badge rises above the strip; the notch would cut it, so the row stays unclipped.
    L notch = topCentre(Notch{230, 28, 11, {}}.layer()).named("island");
    notch.clip = false;
    notch.children.push_back(std::move(row));
    return stage({std::move(notch)});
}

L timer(double t)
{
    const ShowcaseTiming m{t};
    const double fill = m.Lin(0.3, 2.1);
    // Clock and ring share fill, one counting down while the other is drawn from it: 0 reads 0:25,
    // 0.4 reads 0:15 and 1 reads 0:00. The seconds are padded to two digits.
    L clock = L::label(QStringLiteral("0:%1").arg(wholePart((1 - fill) * 25), 2, 10, QLatin1Char('0')), 12,
                       QFont::DemiBold, amber)
                  .named("clock");
    // Digits of equal width keep the clock from shifting as it counts.
    clock.monospacedDigits = true;
    L row = compactRow(230, 9, {L::glyph("timer", 12, amber, Symbols::Weight::semibold)},
                       {std::move(clock), TimerRing{fill}.layer()});
    return stage({topCentre(PillOut{symbolPill(QStringLiteral("Timer done"), QStringLiteral("timer"), Tint::amber,
                                               QStringLiteral("25 min")),
                                    m.O(2.45, 0.46, 1) - m.E(3.6, 0.32)}
                                .layer()),
                  topCentre(Notch{230, 28, 11, {std::move(row)}}.layer()).named("island")});
}

L clipboard(double t)
{
    const ShowcaseTiming m{t};
    const double k = m.O(0.5, 0.42, 0.6) - m.E(2.4, 0.3);
    // The strip goes from 150 wide to 290 at k 1. The width takes k as it comes, whereas the row's
    // opacity is clamped.
    const double width = 150 + 140 * k;
    L row = compactRow(width, 12, {L::glyph("bookmark.fill", 13, purple, Symbols::Weight::semibold)},
                       {L::label(QStringLiteral("Copied"), 12, QFont::DemiBold, purple)});
    row.opacity = clamp01(k);
    row.name = QStringLiteral("copied");
    return stage({topCentre(Notch{width, 28, 11, {std::move(row)}}.layer()).named("island"),
                  actor(KeyCap{QStringLiteral("Ctrl C"), m.within(0.35, 0.48), 56}.layer(), 100, 120, m.P(0.05, 1.0))});
}

L screenRecording(double t)
{
    L dot = L::circle(QRectF(0, 0, 9, 9), red).named("dot");
    // The absolute value keeps the dot between 0.55 and 1, so it never goes out, and makes it
    // pulse about every 1.26 of t.
    dot.opacity = 0.55 + 0.45 * std::abs(std::sin(2.5 * t));
    // Counts up from 0:40, so t 3 reads 0:43. The minute is fixed text, which suits a scene that
    // ends before t 20.
    L clock = L::label(QStringLiteral("0:%1").arg(wholePart(t) + 40), 12, QFont::DemiBold, Qt::white).named("clock");
    clock.monospacedDigits = true;
    L row = compactRow(230, 12, {std::move(dot)}, {std::move(clock)});
    return stage({topCentre(Notch{230, 28, 11, {std::move(row)}}.layer()).named("island")});
}

static double volumeLevel(double t)
{
    const ShowcaseTiming m{t};
    // The level starts at 0.35. With both terms at 1 the sum is 0.35 + 0.45 - 0.8, zero but for
    // rounding, and the maximum keeps a tiny negative from reaching the bar's width.
    return std::max(0.0, 0.35 + 0.45 * m.E(0.6, 0.6) - 0.8 * m.E(1.7, 0.35));
}

static L volumeRow(double level, double width)
{
    // The level drives the glyph, the bar and the number together: 0.5 fills 35 of the bar's 70
    // and reads 50.
    L glyph;
    glyph.kind = L::Kind::volumeGlyph;
    glyph.name = QStringLiteral("volumeGlyph");
    glyph.frame = QRectF(0, 0, 22, 13);
    glyph.fontSize = 13;
    glyph.level = level;
    glyph.muted = false;
    L bar = L::group(QRectF(0, 0, 70, 4)).named("levelBar");
    bar.children.push_back(L::capsule(QRectF(0, 0, 70, 4), white(0.16)));
    bar.children.push_back(L::capsule(QRectF(0, 0, 70 * level, 4), Qt::white).named("levelFill"));
    L number = L::label(QString::number(wholePart(level * 100)), 11, QFont::DemiBold, Qt::white).named("levelText");
    number.monospacedDigits = true;
    number.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // A fixed width, with the text aligned right, holds the bar still when the number gains or
    // loses a digit.
    number.frame.setWidth(22);
    return compactRow(width, 12, {std::move(glyph)}, {std::move(bar), std::move(number)}, 8);
}

L volume(double t)
{
    const ShowcaseTiming m{t};
    const double k = m.O(0.25, 0.42, 0.6) - m.E(2.8, 0.3);
    const double width = 150 + 180 * k;
    L row = volumeRow(volumeLevel(t), width);
    row.opacity = clamp01(k);
    row.name = QStringLiteral("volume");
    return stage({topCentre(Notch{width, 28, 11, {std::move(row)}}.layer()).named("island")});
}

L twoScreens(double t)
{
    const ShowcaseTiming m{t};
    // The screens get v and 1 - v, so one gains the island exactly as the other loses it; v 0
    // means "Built-in" has it.
    const double v = m.E(1.0, 0.45) - m.E(2.6, 0.45);
    // Two displays of 170 and a gap of 18 take 358 of the stage's 440, leaving 41 on either side;
    // the second display starts 170 + 18 = 188 further on.
    const double x0 = (440 - (170 * 2 + 18)) / 2.0;
    return stage({screen(QStringLiteral("Built-in"), 1 - v, x0), screen(QStringLiteral("Main display"), v, x0 + 188)});
}

} // namespace vesk::ShowcaseScenes
