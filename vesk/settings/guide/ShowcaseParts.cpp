/*
 * Turns small sets of inputs, such as a scene time, a progress value or a label, into layer trees
 * that describe miniature notches, pills, media controls and buttons. Nothing is painted here and
 * no state is kept, so the same inputs give the same tree. Simple pieces feed larger ones: bands,
 * artwork and spectrum bars go into detail panels, while a morph wraps its two contents in a
 * notch. Children use their parent's coordinates, and later children lie over earlier ones. A
 * scene then places the finished piece, for instance with topCentre, which adds to whatever offset
 * the piece already carries.
 */
#include "vesk/settings/guide/ShowcaseParts.h"

#include "vesk/island/views/PillView.h"
#include "vesk/settings/guide/Showcase.h"

#include <algorithm>
#include <cmath>

namespace vesk::ShowcaseParts {

using Showcase::clamp01;
using namespace Showcase::Palette;
using L = ShowcaseLayer;

namespace {

// Centres `layer` vertically in a band of `height` starting at y, at x.
L centredIn(L layer, double x, double y, double height)
{
    // Only the position changes; the layer keeps its size. An 18-high layer in a 28-high band
    // starting at 0 lands at y = 5, and one taller than the band sticks out equally above and
    // below.
    layer.frame.moveTopLeft(QPointF(x, y + (height - layer.frame.height()) / 2));
    return layer;
}

} // namespace

ShowcaseLayer topCentre(ShowcaseLayer layer, double x, double y, double parentWidth)
{
    // Centring goes into the frame and replaces its old position: a 340-wide layer in a 440-wide
    // parent starts at x = 50.
    layer.frame.moveTopLeft(QPointF((parentWidth - layer.frame.width()) / 2, 0));
    // Added rather than assigned, so an offset the layer already animates, such as the slide of
    // PillOut, survives the placement.
    layer.offset += QPointF(x, y);
    return layer;
}

// Records only the id and a square frame; no image is loaded here.
ShowcaseLayer appIcon(const QString& appId, double size)
{
    L l;
    l.kind = L::Kind::appIcon;
    l.appId = appId;
    l.frame = QRectF(0, 0, size, size);
    return l;
}

L Notch::layer() const
{
    L l;
    l.kind = L::Kind::shape;
    l.shape = L::Shape::notch;
    l.frame = QRectF(0, 0, width, height);
    l.radius = radius;
    l.fill = Qt::black;
    l.border = white(0.08);
    l.borderWidth = 0.6;
    // Morph relies on this clip: its expanded content keeps its full size and would spill outside
    // the notch while that is still small.
    l.clip = true;
    l.children = content;
    return l;
}

// Linear in k for both sides. With the defaults, k = 0.5 gives 285 × 90 and an overshoot of k =
// 1.1 gives 351 × 164.4.
QSizeF Morph::size() const
{
    return {from + (openSize.width() - from) * k, 28 + (openSize.height() - 28) * k};
}

// Runs from 11 to 30 and is clamped, so an overshoot enlarges the notch without rounding its
// corners further.
double Morph::radius() const
{
    return 11 + 19 * clamp01(k);
}

// Between k = 1/3 and k = 0.5 both contents have opacity 0 and the notch is plain black, so the
// two never overlap during the change.
double Morph::closedOpacity() const
{
    return clamp01(1 - 3 * k);
}

double Morph::expandedOpacity() const
{
    return clamp01((k - 0.5) / 0.35);
}

// Works on copies of both contents and overwrites their frame, opacity and name, so values a scene
// sets for those are lost.
L Morph::layer() const
{
    const QSizeF s = size();
    L c = closed;
    // Both contents keep their own size and stay centred instead of stretching with the notch.
    // With the defaults at k = 0.5, the notch is 285 wide: the closed strip starts at x = 27.5 and
    // the expanded content at -27.5, its sides cut off by the clip.
    c.frame = QRectF((s.width() - from) / 2, 0, from, 28);
    c.opacity = closedOpacity();
    c.name = QStringLiteral("closed");
    L e = expanded;
    e.frame = QRectF((s.width() - openSize.width()) / 2, 0, openSize.width(), openSize.height());
    e.opacity = expandedOpacity();
    e.name = QStringLiteral("expanded");
    return Notch{s.width(), s.height(), radius(), {std::move(c), std::move(e)}}.layer();
}

L ShowPill::layer() const
{
    L l;
    l.kind = L::Kind::pill;
    l.pill = content;
    // The frame takes its size from the pill's own layout, so it follows the content; only the
    // capsule's size is used, not its position.
    const PillLayout pl = PillView::layout(content, false);
    l.frame = QRectF(0, 0, pl.capsule.width(), pl.capsule.height());
    l.shape = L::Shape::capsule;
    l.fill = greyLevel(0.14);
    l.border = white(0.14);
    l.borderWidth = 0.6;
    l.shadow = L::Shadow{black(0.45), 10, {0, 5}};
    l.name = QStringLiteral("pill");
    return l;
}

// Fully opaque from k = 1/3, well before the slide ends.
double PillOut::opacity() const
{
    return clamp01(3 * k);
}

// Falls linearly from 4 to 0, for example 3 at k = 0.25. Both ends are limited, so an overshoot
// past 1 cannot give a negative radius.
double PillOut::blur() const
{
    return k <= 0 ? 4 : (1 - std::min(k, 1.0)) * 4;
}

L PillOut::layer() const
{
    L l = ShowPill{content}.layer();
    l.scale = scale();
    // Scaling about the middle of the top edge keeps that edge in place, so only offset() moves it
    // down. Scale and offset both follow an overshoot of k.
    l.anchor = QPointF(0.5, 0);
    l.offset = QPointF(0, offset());
    l.opacity = opacity();
    l.blur = blur();
    return l;
}

L Art::layer() const
{
    L l = L::rect(QRectF(0, 0, size, size), 0.26 * size, tint);
    l.gradient = L::Gradient::diagonal;
    QColor end = tint;
    // Replaces the alpha of the tint rather than multiplying it, so a translucent tint also ends
    // at 0.55.
    end.setAlphaF(0.55f);
    l.fill2 = end;
    l.name = QStringLiteral("art");
    return l;
}

// Stays between 4 and 11, which fits the 12-high box. The 1.3 phase step per bar keeps neighbours
// out of step: at t = 0, bar 0 is 4 high and bar 1 about 10.7.
double Spectrum::barHeight(double t, int i)
{
    return std::abs(std::sin(5.5 * t + 1.3 * i)) * 7 + 4;
}

L Spectrum::layer() const
{
    L l = L::group(QRectF(0, 0, 16, 12));
    l.name = QStringLiteral("spectrum");
    for (int i = 0; i < 4; ++i) {
        const double h = barHeight(t, i);
        // Bars are centred, so they grow up and down alike. The last one starts at 13.5 and ends
        // at 16, exactly the group's width.
        l.children.push_back(L::capsule(QRectF(i * 4.5, (12 - h) / 2, 2.5, h), tint).named("bar"));
    }
    return l;
}

L MusicWings::layer() const
{
    L l = L::group(QRectF(0, 0, width, 28));
    l.name = QStringLiteral("wings");
    l.children.push_back(centredIn(Art{tint, 18}.layer(), 9, 0, 28));
    // Subtracts the spectrum's width of 16 as well as the padding of 9: in a 230-wide strip it
    // spans 205 to 221. Changing the spectrum's width means changing this number too.
    l.children.push_back(centredIn(Spectrum{t, tint}.layer(), width - 9 - 16, 0, 28));
    return l;
}

L Band::layer() const
{
    L l = L::group(QRectF(0, 0, width, 28));
    l.name = QStringLiteral("band");
    l.children.push_back(centredIn(L::glyph(symbol, 10, white(0.42), Symbols::Weight::medium), 16, 0, 28));
    L text = L::label(label, 8.5, QFont::DemiBold, white(0.42));
    text.letterSpacing = 0.6;
    // The label was framed before its spacing was set, so the width is measured again with the
    // same 0.6; the two values must stay equal.
    text.frame.setWidth(showcaseTextSize(label, 8.5, QFont::DemiBold, 0.6).width());
    l.children.push_back(centredIn(std::move(text), 31, 0, 28));
    return l;
}

// Starts at 36 % (109.44 points) and gains 1.5 % per unit of t. It is not clamped and would pass
// the track's end after t of about 42.7, so loops must stay shorter.
double MusicDetail::progressWidth() const
{
    return (0.36 + 0.015 * t) * contentWidth;
}

L MusicDetail::layer() const
{
    L l = L::group(QRectF(0, 0, 340, 152));
    l.name = QStringLiteral("musicDetail");
    l.children.push_back(Band{QStringLiteral("music.note"), QStringLiteral("MUSIC")}.layer());
    const double x = 18;
    double y = 32;
    l.children.push_back(Art{orange, 44}.layer().at(x, y));
    L title = L::label(QStringLiteral("Paper Lanterns"), 13, QFont::DemiBold, Qt::white);
    L artist = L::label(QStringLiteral("Juno Marsh · Night Ferry"), 10, QFont::Normal, white(0.6));
    const double textHeight = title.frame.height() + 2 + artist.frame.height();
    // Title and artist are centred as one block against the 44-high artwork, the artist line being
    // placed from the block's bottom.
    const double ty = y + (44 - textHeight) / 2;
    l.children.push_back(std::move(title).at(x + 54, ty));
    l.children.push_back(std::move(artist).at(x + 54, ty + textHeight - artist.frame.height()));
    y += 44 + 10;
    l.children.push_back(L::capsule(QRectF(x, y, contentWidth, 3.5), white(0.18)));
    l.children.push_back(L::capsule(QRectF(x, y, progressWidth(), 3.5), white(0.9)).named("progress"));
    y += 3.5 + 10;
    l.children.push_back(centredIn(L::glyph("list.bullet", 11, white(0.55), Symbols::Weight::semibold), x, y, 22));
    l.children.push_back(centredIn(L::glyph("speaker.wave.2.fill", 11, white(0.55)), x + contentWidth - 11, y, 22));
    // Total width of the three glyphs and two gaps, 95, used to centre them: they start at 122.5,
    // 160.5 and 203.5. The glyph sizes below must match these terms.
    const double controls = 14 + 24 + 19 + 24 + 14;
    double cx = x + (contentWidth - controls) / 2;
    l.children.push_back(centredIn(L::glyph("backward.fill", 14, Qt::white), cx, y, 22));
    cx += 14 + 24;
    l.children.push_back(centredIn(L::glyph("pause.fill", 19, Qt::white), cx, y, 22));
    cx += 19 + 24;
    l.children.push_back(centredIn(L::glyph("forward.fill", 14, Qt::white), cx, y, 22));
    return l;
}

L ScreenshotPicture::layer() const
{
    L l = L::rect(QRectF(QPointF(0, 0), size), 8, QColor(58, 111, 216));
    l.gradient = L::Gradient::diagonal;
    l.fill2 = QColor(142, 91, 214);
    l.name = QStringLiteral("screenshotPicture");
    const QRectF window(40, 9, size.width() - 80, size.height() - 18);
    // A picture no wider than 80 or no higher than 18 leaves no room after the insets and gets no
    // window. The default 304 × 66 yields one of 224 × 48.
    if (window.width() > 0 && window.height() > 0) {
        L w = L::rect(window, 4, greyLevel(0.96));
        const QColor dots[] = {red, amber, green};
        for (int i = 0; i < 3; ++i)
            w.children.push_back(L::circle(QRectF(4 + i * 6.5, 4, 4, 4), dots[i]));
        l.children.push_back(std::move(w));
    }
    // The border sits over the picture: a child frame the size of the whole.
    l.children.push_back(L::rect(QRectF(QPointF(0, 0), size), 8, Qt::transparent).withBorder(white(0.18), 0.6));
    return l;
}

L ScreenshotDetail::layer() const
{
    L l = L::group(QRectF(0, 0, 340, 140));
    l.name = QStringLiteral("screenshotDetail");
    l.children.push_back(Band{QStringLiteral("camera.viewfinder"), QStringLiteral("SCREENSHOT")}.layer());
    const double x = 18;
    double y = 30;
    l.children.push_back(ScreenshotPicture{{304, 66}}.layer().at(x, y));
    y += 66 + 9;
    // Shares what the 30-wide trash button and three gaps of 6 leave: 256 / 3, about 85.3 each.
    // After the loop bx is 292, so the trash button ends at 322, 18 short of the right edge.
    const double buttonWidth = (304 - 30 - 3 * 6) / 3.0;
    const struct {
        const char* symbol;
        const char* label;
    } buttons[] = {{"doc.on.doc", "Copy"}, {"square.and.arrow.down", "Save"}, {"pencil.tip", "Markup"}};
    double bx = x;
    for (const auto& b : buttons) {
        L button = L::capsule(QRectF(bx, y, buttonWidth, 24), white(0.1));
        L text = L::label(QString::fromUtf8(b.label), 10, QFont::DemiBold, Qt::white);
        // Symbol, gap and text are centred as one row; the 13.5 used for the text below is the
        // same 9.5 + 4.
        const double rowWidth = 9.5 + 4 + text.frame.width();
        const double rx = (buttonWidth - rowWidth) / 2;
        button.children.push_back(centredIn(L::glyph(b.symbol, 9.5, Qt::white, Symbols::Weight::semibold), rx, 0, 24));
        button.children.push_back(centredIn(std::move(text), rx + 13.5, 0, 24));
        l.children.push_back(std::move(button));
        bx += buttonWidth + 6;
    }
    L trash = L::capsule(QRectF(bx, y, 30, 24), white(0.1));
    trash.children.push_back(centredIn(L::glyph("trash", 10, red, Symbols::Weight::semibold), 10, 0, 24));
    l.children.push_back(std::move(trash));
    return l;
}

L MessageDetail::layer() const
{
    L l = L::group(QRectF(QPointF(0, 0), size));
    l.name = QStringLiteral("messageDetail");
    l.children.push_back(Band{QStringLiteral("message.fill"), QStringLiteral("MESSAGES"), size.width()}.layer());
    const double x = 18;
    double y = 32;
    l.children.push_back(appIcon(QStringLiteral("com.apple.MobileSMS"), 30).at(x, y));
    L sender = L::label(QStringLiteral("Ana"), 13, QFont::DemiBold, Qt::white);
    L message = L::label(QStringLiteral("Free tonight?"), 12, QFont::Normal, white(0.7));
    const double textHeight = sender.frame.height() + 1 + message.frame.height();
    const double ty = y + (30 - textHeight) / 2;
    l.children.push_back(std::move(sender).at(x + 39, ty));
    l.children.push_back(std::move(message).at(x + 39, ty + textHeight - message.frame.height()));
    y += 30 + 9;
    // With no replies the row is left out altogether. Otherwise it is present even at showReplies
    // = 0, merely transparent, so fading it in moves nothing.
    if (!replies.isEmpty()) {
        L row = L::group(QRectF(x, y, size.width() - 2 * x, 24));
        row.name = QStringLiteral("replies");
        row.opacity = showReplies;
        row.children.push_back(centredIn(L::glyph("sparkles", 10, white(0.6)), 0, 0, 24));
        double cx = 16;
        for (const auto& reply : replies) {
            L text = L::label(reply, 11, QFont::Medium, Qt::white);
            // Each chip is its text plus 10 on either side. Chips run on in one line without
            // wrapping, so at the default size all of them must fit in the 288 points after the
            // sparkles glyph.
            const double w = text.frame.width() + 20;
            L chip = L::capsule(QRectF(cx, 0, w, 24), white(0.12)).named("chip");
            chip.children.push_back(centredIn(std::move(text), 10, 0, 24));
            row.children.push_back(std::move(chip));
            cx += w + 6;
        }
        l.children.push_back(std::move(row));
    }
    return l;
}

L Cursor::layer() const
{
    L l = L::glyph("cursorarrow", 22, Qt::white);
    l.shadow = L::Shadow{black(0.7), 2, {0, 1}};
    l.scale = pressed ? 0.85 : 1;
    l.name = QStringLiteral("cursor");
    return l;
}

L Fingers::layer() const
{
    L l = L::group(QRectF(0, 0, 36, 14));
    l.name = QStringLiteral("fingers");
    l.shadow = L::Shadow{black(0.5), 4, {0, 2}};
    for (int i = 0; i < 2; ++i) {
        L f = L::circle(QRectF(i * 22, 0, 14, 14), white(0.92)).withBorder(white(0.4), 4);
        f.blur = 3;
        l.children.push_back(std::move(f));
    }
    return l;
}

L KeyCap::layer() const
{
    L l = L::rect(QRectF(0, 0, width, 32), 7, greyLevel(pressed ? 0.32 : 0.2)).withBorder(white(0.2), 0.6);
    // The press alters scale and shade but not the frame, so a key's placement does not shift.
    l.scale = pressed ? 0.92 : 1;
    l.name = QStringLiteral("key");
    L text = L::label(label, 13, QFont::Medium, Qt::white);
    text.rounded = true;
    text.alignment = Qt::AlignCenter;
    // The label's own tight frame is widened to the whole key, which is what lets the centre
    // alignment take effect across it.
    text.frame = QRectF(0, 0, width, 32);
    l.children.push_back(std::move(text));
    return l;
}

L Caption::layer() const
{
    L words = L::label(text, 12, QFont::DemiBold, tint);
    // Sized from the measured words, with 10 at each side and 5 above and below; this has to
    // happen before they are moved into the capsule.
    L l = L::capsule(QRectF(0, 0, words.frame.width() + 20, words.frame.height() + 10), white(0.1))
              .withBorder(white(0.14), 0.5);
    l.name = QStringLiteral("caption");
    l.children.push_back(std::move(words).at(10, 5));
    return l;
}

L TimerRing::layer() const
{
    L l = L::group(QRectF(0, 0, 15, 15));
    l.name = QStringLiteral("timerRing");
    l.children.push_back(L::circle(QRectF(0, 0, 15, 15), Qt::transparent).withBorder(white(0.2), 2.5));
    L a;
    a.kind = L::Kind::arc;
    a.frame = QRectF(0, 0, 15, 15);
    // Passed on as given, without clamping. The arc shares the frame and border width of the faint
    // circle, so it covers that track exactly.
    a.level = fill;
    a.border = amber;
    a.borderWidth = 2.5;
    a.name = QStringLiteral("arc");
    l.children.push_back(std::move(a));
    return l;
}

} // namespace vesk::ShowcaseParts
