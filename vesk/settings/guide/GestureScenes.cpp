/*
 * Draws the scenes that teach the gestures: clicks, swipes, a key press, dragging the music out
 * and dropping files. A scene turns the time t into progress numbers, builds the island, pill or
 * card from them, and adds at least one actor, such as a cursor, fingers, a key cap or a file,
 * that carries out the gesture. Nothing links the actor to the island's answer but the times
 * written for both, so moving one means moving the other. Small helpers in unnamed namespaces hold
 * what several scenes share, and nothing is kept between calls.
 */
#include "vesk/settings/guide/ShowcaseParts.h"
#include "vesk/settings/guide/ShowcaseSceneKit.h"
#include "vesk/settings/guide/ShowcaseScenes.h"
#include "vesk/settings/guide/ShowcaseTiming.h"

#include <algorithm>

namespace vesk::ShowcaseScenes {

using namespace ShowcaseParts;
using namespace Showcase::Palette;
using Showcase::clamp01;
using L = ShowcaseLayer;
using namespace SceneKit;

namespace {

// The island four of the opening scenes open and close: the music wings growing into the detail.
L musicIsland(double t, double k)
{
    // Here k 0 is the closed strip, 230 wide, and k 1 the open detail of 340 by 152. Both contents
    // get t as well, so the music goes on moving whatever k does.
    return topCentre(Morph{k, 230, {340, 152}, MusicWings{t, orange, 230}.layer(), MusicDetail{t}.layer()}.layer())
        .named("island");
}

// "Swipe down to open", "Swipe up to close" and "Esc or click away": the island and one actor.
L islandWithActor(double t, double k, L actorLayer, QPointF at, double opacity)
{
    return stage({musicIsland(t, k), actor(std::move(actorLayer), at.x(), at.y(), opacity)});
}

// A bell-tab card row: the app's icon, a title and a subtitle on a dark rounded rectangle.
L cardRow(const QString& bundle, const QString& title, const QString& subtitle, double width)
{
    L row = L::rect(QRectF(0, 0, width, 44), 12, greyLevel(0.13));
    row.children.push_back(appIcon(bundle, 26).at(10, 9));
    L t1 = L::label(title, 11, QFont::DemiBold, Qt::white);
    L t2 = L::label(subtitle, 10.5, QFont::Normal, white(0.7));
    // Title, a gap of 1 and subtitle form a block centred in the row's 44. The subtitle is placed
    // up from the block's bottom by its own height.
    const double h = t1.frame.height() + 1 + t2.frame.height();
    const double y = (44 - h) / 2;
    const double textX = 10 + 26 + 9;
    // Text may use what the icon and margins leave: in a row of 312 that is 312 - 45 - 10 = 257.
    // Shorter text keeps its own width.
    t1.frame.setWidth(std::min(t1.frame.width(), width - textX - 10));
    t2.frame.setWidth(std::min(t2.frame.width(), width - textX - 10));
    const double subtitleHeight = t2.frame.height();
    row.children.push_back(std::move(t1).at(textX, y));
    row.children.push_back(std::move(t2).at(textX, y + h - subtitleHeight));
    return row;
}

// A drop zone of "Drop files on it".
L dropTile(const QString& symbol, const QString& label, bool lit, double width)
{
    L tile = L::rect(QRectF(0, 0, width, 54), 12, white(lit ? 0.22 : 0.08)).withBorder(white(lit ? 0.4 : 0.12), 1);
    tile.dashed = true;
    tile.name = lit ? QStringLiteral("litTile") : QStringLiteral("tile");
    L g = L::glyph(symbol, 16, Qt::white, Symbols::Weight::medium);
    L text = L::label(label, 11, QFont::DemiBold, Qt::white);
    // The block is the glyph's 16, a gap of 4 and the text, centred in 54: text 14 tall gives y 10
    // and starts at 30. The 20 added below is that 16 + 4 and has to follow them.
    const double h = 16 + 4 + text.frame.height();
    const double y = (54 - h) / 2;
    tile.children.push_back(std::move(g).at((width - 16) / 2, y));
    const double tw = text.frame.width();
    tile.children.push_back(std::move(text).at((width - tw) / 2, y + 20));
    return tile;
}

} // namespace

L clickToOpen(double t)
{
    const ShowcaseTiming m{t};
    // The press ends at 0.78, a number the island's opening term uses too; change both together,
    // or the opening no longer follows the click.
    const bool pressed = m.within(0.65, 0.78);
    L island = musicIsland(t, m.O(0.78, 0.46, 0.6) - m.E(2.75, 0.34));
    // The island shrinks a little while pressed. Anchored at the middle of its top edge, it stays
    // attached there instead of pulling away from the top.
    island.scale = pressed ? 0.97 : 1;
    island.anchor = QPointF(0.5, 0);
    // As e goes from 0 to 1 the cursor travels from 150, 170 to 12, 12.
    const double e = m.E(0.15, 0.45);
    return stage({std::move(island), actor(Cursor{pressed}.layer(), 150 - 138 * e, 170 - 158 * e, m.P(0, 1))});
}

L swipeDownToOpen(double t)
{
    const ShowcaseTiming m{t};
    // The fingers go down from 44 to 150, and k has no constant term, unlike in the closing
    // scenes.
    return islandWithActor(t, m.O(0.55, 0.46, 0.6) - m.E(2.6, 0.34), Fingers{}.layer(),
                           {0, 44 + 106 * m.E(0.25, 0.4)}, m.P(0.1, 0.7));
}

L swipeUpToClose(double t)
{
    const ShowcaseTiming m{t};
    // The leading 1 has the scene start with the island open; the last term opens it again after
    // the close. The fingers cover the path of swipeDownToOpen backwards, from 150 to 44.
    return islandWithActor(t, 1 - m.E(0.55, 0.34) + m.O(2.7, 0.46, 0.6), Fingers{}.layer(),
                           {0, 150 - 106 * m.E(0.25, 0.4)}, m.P(0.1, 0.7));
}

L escOrClickAway(double t)
{
    const ShowcaseTiming m{t};
    // Starts open for the same reason as swipeUpToClose. The key cap stays in one place and shows
    // the gesture through its pressed state, whose end at 0.75 is also used by the closing term.
    return islandWithActor(t, 1 - m.E(0.75, 0.34) + m.O(2.8, 0.46, 0.6),
                           KeyCap{QStringLiteral("esc"), m.within(0.62, 0.75), 46}.layer(), {130, 166},
                           m.P(0.15, 1.3));
}

L clickAPart(double t)
{
    const ShowcaseTiming m{t};
    const bool pressed = m.within(0.65, 0.78);
    // The closed strip is put together by hand because it needs a thumbnail on its right, at 230 -
    // 8 - 26 = 196. Heights of 18 and 17 are centred in 28 by 5 and 5.5.
    L closed = L::group(QRectF(0, 0, 230, 28));
    closed.children.push_back(Art{orange, 18}.layer().at(8, 5));
    closed.children.push_back(ScreenshotPicture{{26, 17}}.layer().at(230 - 8 - 26, 5.5));
    L island = topCentre(Morph{m.O(0.78, 0.46, 0.6) - m.E(2.95, 0.34), 230, {340, 140}, std::move(closed),
                               ScreenshotDetail{}.layer()}
                             .layer())
                   .named("island");
    island.scale = pressed ? 0.97 : 1;
    island.anchor = QPointF(0.5, 0);
    // The cursor ends at x 98, not at 12 as in clickToOpen: the thumbnail lies 81 to 107 right of
    // the strip's middle, and it is the part being clicked.
    const double e = m.E(0.15, 0.45);
    return stage({std::move(island), actor(Cursor{pressed}.layer(), 150 - 52 * e, 170 - 158 * e, m.P(0, 1))});
}

L quietMode(double t)
{
    const ShowcaseTiming m{t};
    // Starts at 1, drops for the quiet spell and comes back. Width and wings both follow it: at 1
    // the notch is 230 wide with the wings in full, at 0 it is 150 wide and they are transparent.
    const double awake = 1 - m.E(0.55, 0.3) + m.E(3.0, 0.32);
    L quiet = topCentre(PillOut{symbolPill(QStringLiteral("Quiet"), QStringLiteral("moon.fill"), Tint::indigo,
                                           QStringLiteral("Swipe down to bring vesk back")),
                                m.O(0.62, 0.46, 1) - m.E(1.95, 0.32)}
                            .layer())
                  .named("quietPill");
    L wake = topCentre(PillOut{symbolPill(QStringLiteral("vesk is back"), QStringLiteral("sun.max.fill"), Tint::amber,
                                          std::nullopt),
                               m.O(3.05, 0.46, 1) - m.E(4.0, 0.32)}
                           .layer())
                 .named("wakePill");
    const double width = 150 + 80 * awake;
    L wings = MusicWings{t, orange, width}.layer();
    wings.opacity = awake;
    L notch = topCentre(Notch{width, 28, 11, {std::move(wings)}}.layer()).named("island");
    // Both swipes are on the stage for the whole scene and their own opacities decide which is
    // seen. The first goes up from 112 to 40, the second takes the same path down.
    return stage({std::move(quiet), std::move(wake), std::move(notch),
                  actor(Fingers{}.layer(), 0, 112 - 72 * m.E(0.2, 0.35), m.P(0.05, 0.6)),
                  actor(Fingers{}.layer(), 0, 40 + 72 * m.E(2.6, 0.35), m.P(2.45, 3.0))});
}

L swipeToSkip(double t)
{
    const ShowcaseTiming m{t};
    // Cross-fades the two covers, which lie at the same spot: at 0 the orange one shows, at 1 the
    // blue one.
    const double s = m.E(0.6, 0.25) - m.E(3.05, 0.25);
    // Swaps the spectrum for the skip glyph and back. Their right edges meet at 221, from 205 + 16
    // and 210 + 11, so the swap happens in place.
    const double f = m.E(0.55, 0.12) - m.E(1.2, 0.2);
    // The colour is not blended; it switches once s passes the middle of the cross-fade.
    const QColor c = s > 0.5 ? blue : orange;
    L row = L::group(QRectF(0, 0, 230, 28));
    row.children.push_back(Art{orange, 18}.layer().at(9, 5).withOpacity(1 - s));
    row.children.push_back(Art{blue, 18}.layer().named("nextArt").at(9, 5).withOpacity(s));
    row.children.push_back(Spectrum{t, c}.layer().at(230 - 9 - 16, 8).withOpacity(1 - f));
    row.children.push_back(L::glyph("forward.fill", 11, Qt::white, Symbols::Weight::bold)
                               .named("skipGlyph")
                               .at(230 - 9 - 11, 8.5)
                               .withOpacity(f));
    return stage({topCentre(Notch{230, 28, 11, {std::move(row)}}.layer()).named("island"),
                  actor(Fingers{}.layer(), 60 - 120 * m.E(0.25, 0.4), 44, m.P(0.1, 0.7)),
                  actor(Caption{QStringLiteral("Next song"), Qt::white}.layer(), 0, 76, m.P(0.75, 2.5))});
}

L dragTheMusicOut(double t)
{
    const ShowcaseTiming m{t};
    // Built from the same first term as d below, but with a second term that takes it back. The
    // card follows k and returns to the island, while the cursor follows d and stays where it let
    // go.
    const double k = m.E(0.65, 0.5) - m.E(2.9, 0.36);
    const double g = m.E(0.1, 0.4);
    const double d = m.E(0.65, 0.5);
    L wings = MusicWings{t, orange, 230}.layer();
    // The wings are gone by k 0.5, so the song is not seen in the strip and on the card at full
    // strength together.
    wings.opacity = clamp01(1 - 2 * k);

    L title = L::label(QStringLiteral("Paper Lanterns"), 11, QFont::DemiBold, Qt::white);
    L artist = L::label(QStringLiteral("Juno Marsh"), 9.5, QFont::Normal, white(0.6));
    // The wider of the two lines sets the card's width, so neither runs into the spectrum at the
    // right.
    const double textWidth = std::max(title.frame.width(), artist.frame.width());
    const double textHeight = title.frame.height() + 2 + artist.frame.height();
    const double width = 10 + 34 + 10 + textWidth + 10 + 16 + 10;
    L card = L::rect(QRectF(0, 0, width, 54), 16, greyLevel(0.1)).withBorder(white(0.12), 0.6);
    card.shadow = L::Shadow{black(0.5), 12, {0, 6}};
    card.children.push_back(Art{orange, 34}.layer().at(10, 10));
    const double ty = (54 - textHeight) / 2;
    const double artistHeight = artist.frame.height();
    // This 54 is an x position: margin 10, art 34, gap 10. The card's height has the same value
    // but does not depend on it.
    card.children.push_back(std::move(title).at(54, ty));
    card.children.push_back(std::move(artist).at(54, ty + textHeight - artistHeight));
    card.children.push_back(Spectrum{t, orange}.layer().at(width - 10 - 16, 21));
    // At k 0 the card sits at -96, 0, towards the strip's left end; at 1 it has come to 40, 96.
    // Its scale grows from 0.4, and it is opaque from about a third of the way.
    card = topCentre(std::move(card), -96 + 136 * k, 96 * k).named("player");
    card.scale = 0.4 + 0.6 * k;
    card.opacity = clamp01(3 * k);

    // g brings the cursor from 150, 170 to the cover at -96, 10.
    const QPointF o(150 - 246 * g, 170 - 160 * g);
    // Blends from o as it is now, not from a fixed point, so the path has no jump even if g is
    // still moving when d starts. At d 1 the cursor is at 70, 128.
    const QPointF at = o + (QPointF(70, 128) - o) * d;
    return stage({topCentre(Notch{230, 28, 11, {std::move(wings)}}.layer()).named("island"), std::move(card),
                  actor(Cursor{t > 0.6 && t < 1.2}.layer(), at.x(), at.y(), m.P(0, 1.35))});
}

L clickTheArt(double t)
{
    const ShowcaseTiming m{t};
    // At c 0.5 the label is already opaque, with its scale at 0.8.
    const double c = m.O(0.8, 0.42, 1) - m.E(2.6, 0.3);
    const double e = m.E(0.15, 0.45);
    L text = L::label(QStringLiteral("Opens Music"), 13, QFont::DemiBold, Qt::white);
    // The capsule is as tall as the icon or the text, whichever is taller, plus 14, so a larger
    // font cannot spill out. The text starts at 48: margin 12, icon 28, gap 8.
    const double h = std::max(28.0, text.frame.height()) + 14;
    L label = L::capsule(QRectF(0, 0, 12 + 28 + 8 + text.frame.width() + 12, h), greyLevel(0.14))
                  .withBorder(white(0.16), 0.6);
    label.children.push_back(appIcon(QStringLiteral("com.apple.Music"), 28).at(12, (h - 28) / 2));
    const double th = text.frame.height();
    label.children.push_back(std::move(text).at(48, (h - th) / 2));
    label = topCentre(std::move(label), 0, 162).named("label");
    label.scale = 0.6 + 0.4 * c;
    label.opacity = clamp01(2 * c);
    // The island is a plain Notch at the full open size because this scene never closes it. The
    // cursor ends at -128, 56, on the left where the cover is.
    return stage({topCentre(Notch{340, 152, 30, {MusicDetail{t}.layer()}}.layer()).named("island"),
                  actor(Cursor{m.within(0.65, 0.78)}.layer(), 140 - 268 * e, 200 - 144 * e, m.P(0, 1)),
                  std::move(label)});
}

L swipeTheTimer(double t)
{
    const ShowcaseTiming m{t};
    // The clock switches between two fixed texts and does not count: 13:00 between 0.62 and 3.1,
    // 12:00 outside. The 0.62 handed to the ring is how full it is, not this time.
    const bool running = t > 0.62 && t < 3.1;
    L clock = L::label(running ? QStringLiteral("13:00") : QStringLiteral("12:00"), 12, QFont::DemiBold, amber)
                  .named("clock");
    clock.monospacedDigits = true;
    L row = compactRow(230, 9, {L::glyph("timer", 12, amber, Symbols::Weight::semibold)},
                       {std::move(clock), TimerRing{0.62}.layer()});
    return stage({topCentre(Notch{230, 28, 11, {std::move(row)}}.layer()).named("island"),
                  actor(Fingers{}.layer(), 60 - 120 * m.E(0.25, 0.4), 44, m.P(0.1, 0.7)),
                  actor(Caption{QStringLiteral("+1 min"), amber}.layer(), 0, 76, m.P(0.75, 2.5))});
}

L swipeUpOnAPill(double t)
{
    const ShowcaseTiming m{t};
    // The fingers rise from 116 to 48 as the pill goes back; the notch itself stays closed at 150
    // throughout.
    return stage({topCentre(PillOut{anaPill(QStringLiteral("Running 5 min late")),
                                    m.O(0.2, 0.46, 1) - m.E(1.25, 0.32)}
                                .layer()),
                  topCentre(Notch{150, 28, 11, {}}.layer()).named("island"),
                  actor(Fingers{}.layer(), 0, 116 - 68 * m.E(0.95, 0.35), m.P(0.8, 1.35))});
}

L swipeDownOnAPill(double t)
{
    const ShowcaseTiming m{t};
    // The empty list leaves out the replies, so the detail takes a height of 92 where
    // messagesAndReplies uses 124. The size is given to the Morph and to the detail and must
    // match.
    return stage({topCentre(PillOut{anaPill(QStringLiteral("Free tonight?")), m.O(0.2, 0.46, 1) - m.E(1.22, 0.24)}
                                .layer()),
                  topCentre(Morph{m.O(1.25, 0.46, 0.6) - m.E(3.0, 0.34), 150, {340, 92},
                                  L::group(QRectF(0, 0, 150, 28)), MessageDetail{{}, 1, {340, 92}}.layer()}
                                .layer())
                      .named("island"),
                  actor(Fingers{}.layer(), 0, 52 + 78 * m.E(0.95, 0.35), m.P(0.8, 1.35))});
}

L swipeToClear(double t)
{
    const ShowcaseTiming m{t};
    // From t 3 on the row is restored. Its slide drops to 0 at once while gone runs back, so the
    // row grows again in place instead of sliding in; with gone at 1 the frame has no height, and
    // the jump does not show.
    const double swipe = t <= 3 ? m.E(0.9, 0.4) : 0.0;
    const double gone = t <= 3 ? m.E(1.35, 0.3) : 1 - m.E(3.0, 0.3);
    const double rowWidth = 340 - 28;

    L swiped = L::group(QRectF(14, 30, rowWidth, 44 * (1 - gone)));
    swiped.name = QStringLiteral("swipedRow");
    swiped.clip = true;
    swiped.opacity = 1 - gone;
    // The row keeps its height inside the shrinking frame, centred in it and cut by it.
    const double lift = (44 * (1 - gone) - 44) / 2;
    // At gone 0.5 the frame is 22 tall and lift is -11, so the middle 22 of the strip's 44 are
    // left to see.
    L strip = L::rect(QRectF(0, lift, rowWidth, 44), 12, red).named("clearStrip");
    // The strip has the same rectangle as the row over it, so it stays invisible until the row has
    // slid past 0.05 of its 170, or 8.5.
    strip.opacity = swipe > 0.05 ? 1 : 0;
    L clear = L::label(QStringLiteral("Clear"), 12, QFont::DemiBold, Qt::white);
    const double cw = clear.frame.width();
    const double ch = clear.frame.height();
    strip.children.push_back(std::move(clear).at(rowWidth - 14 - cw, (44 - ch) / 2));
    swiped.children.push_back(std::move(strip));
    L mail = cardRow(QStringLiteral("com.apple.mail"), QStringLiteral("New mail"), QStringLiteral("Your order has shipped"),
                     rowWidth)
                 .named("mailRow");
    mail.frame.moveTop(lift);
    mail.offset = QPointF(-170 * swipe, 0);
    swiped.children.push_back(std::move(mail));

    // The lower row moves up by what the cleared one gives up: it starts at 30 + 44 + 8 = 82 and
    // ends at 38, keeping the gap of 8.
    L message = cardRow(QStringLiteral("com.apple.MobileSMS"), QStringLiteral("Ana"), QStringLiteral("Free tonight?"),
                        rowWidth)
                    .named("messageRow")
                    .at(14, 30 + 44 * (1 - gone) + 8);
    L band = Band{QStringLiteral("bell.fill"), QStringLiteral("ACTIVITY")}.layer();
    return stage({topCentre(Notch{340, 150, 30, {std::move(band), std::move(swiped), std::move(message)}}.layer())
                      .named("island"),
                  actor(Fingers{}.layer(), 70 - 160 * m.E(0.85, 0.45), 54, m.P(0.7, 1.35))});
}

namespace {

// With `sends`, a second tile beside "Keep" sends the files on.
L dropScene(double t, bool sends)
{
    const ShowcaseTiming m{t};
    const double k = m.O(0.45, 0.46, 0.6) - m.E(1.55, 0.32);
    const double b = m.O(1.75, 0.4, 1.4) - m.E(3.3, 0.25);
    // At k 1 the notch measures 320 by 92 with a radius of 26. Width and height take k as it
    // comes, while the radius stops at 26 above 1 and stays 11 at or below 0.
    const double width = 150 + 170 * k;
    const double height = 28 + 64 * k;
    const double radius = k > 0 ? 11 + 15 * std::min(k, 1.0) : 11;

    // The tiles keep their full 296 and are centred on the current width, so in the closed notch
    // they start at -73 and stick out on both sides. They stay transparent up to k 0.4 and are
    // opaque from 0.8, when there is room for them.
    L tiles = L::group(QRectF((width - 296) / 2, 26, 296, 54));
    tiles.name = QStringLiteral("tiles");
    tiles.opacity = clamp01((k - 0.4) / 0.4);
    // Two tiles share the width less a gap of 10, 143 apiece, with the second starting at 153; a
    // single one takes all 296. Just the "Keep" tile is ever lit.
    const double tileWidth = sends ? (296 - 10) / 2.0 : 296;
    tiles.children.push_back(dropTile(QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("Keep"),
                                      t > 0.7 && t < 1.5, tileWidth));
    if (sends)
        tiles.children.push_back(
            dropTile(QStringLiteral("airplayaudio"), QStringLiteral("AirDrop"), false, tileWidth).at(tileWidth + 10, 0));
    L notch = topCentre(Notch{width, height, radius, {std::move(tiles)}}.layer()).named("island");

    // The badge sits over the notch at its trailing edge, outside the notch's clip.
    L badge = L::circle(QRectF(0, 0, 16, 16), teal).named("badge");
    L one = L::label(QStringLiteral("1"), 10, QFont::Bold, Qt::white);
    one.alignment = Qt::AlignCenter;
    one.frame = QRectF(0, 0, 16, 16);
    badge.children.push_back(std::move(one));
    // As a sibling of the notch the badge is placed in stage coordinates: (440 + width) / 2 is the
    // notch's right edge. It follows the notch as it grows, and the offset pulls it 6 further in.
    badge.frame.moveTopLeft(QPointF((440 + width) / 2 - 16, (height - 16) / 2));
    badge.offset = QPointF(-6, 0);
    badge.scale = std::max(b, 0.0);
    badge.opacity = clamp01(2 * b);

    L file = L::glyph("doc.fill", 30, Qt::white).named("file");
    file.shadow = L::Shadow{black(0.5), 6, {0, 3}};
    // travel carries the file from 150, 200 to -76, 44. drop then lifts it by 10, shrinks it to
    // 0.4 and fades it out, as if the island swallowed it.
    const double drop = m.E(1.2, 0.22);
    const double travel = m.E(0.15, 0.6);
    file.scale = 1 - 0.6 * drop;
    file = actor(std::move(file), 150 - 226 * travel, 200 - 156 * travel - 10 * drop, (1 - drop) * m.E(0, 0.14));
    return stage({std::move(notch), std::move(badge), std::move(file)});
}

} // namespace

// Both scenes run on the same times and differ just in the second tile, so a change of timing in
// dropScene reaches both.
L dropFilesOnIt(double t) { return dropScene(t, true); }
L dropFilesToKeep(double t) { return dropScene(t, false); }

} // namespace vesk::ShowcaseScenes
