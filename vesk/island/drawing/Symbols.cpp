/*
 * Draws named symbols as vector outlines, each filled in a single colour. A table maps a name to a
 * builder, which draws on a 24-unit grid into a Glyph that gathers strokes, fills and cuts into
 * one path. outline() runs the builder on the first request for a name and weight and caches the
 * path; path() fits it into a box and paint() fills it. The logo stays outside the table, with its
 * own design size and no change by weight. The cache is a plain static hash without a lock, so
 * outline() and its callers are for one thread at a time.
 */
#include "vesk/island/drawing/Symbols.h"

#include "vesk/island/drawing/NotchShape.h"
#include "vesk/island/motion/AnimationEngine.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace vesk::Symbols {

namespace {

// The side of the square the builders draw in, with y pointing down. Their coordinates are literal
// numbers, so changing this value would rescale the glyphs inside their boxes, not redraw them.
constexpr double kGrid = 24.0;
// Must match the extent of logoOutline(): 26 wide, and 11.4 + 3.6 = 15 down to the bottom of its
// lower shape.
const QSizeF kLogoSize(26.0, 15.0);
// This name has no entry in builders(), so has(), names(), designSize(), outline() and
// sizeForPointSize() each handle it apart.
const QString kLogo = QStringLiteral("MenuBarIcon");

// Widths are in grid units and shrink with the glyph: semibold in an 11-point box is 2.3 × 11 /
// 24, about 1.05 points.
double strokeWidth(Weight w)
{
    switch (w) {
    case Weight::regular: return 1.7;
    case Weight::medium: return 2.0;
    case Weight::semibold: return 2.3;
    case Weight::bold: return 2.7;
    }
    // Reached only by a value outside the four weights, which is then drawn as regular.
    return 1.7;
}

// An open path through the points in order.
QPainterPath lines(std::initializer_list<QPointF> pts)
{
    // The path is left open even when the last point repeats the first; the round caps and joins
    // of stroke() hide the seam. An empty list gives an empty path.
    QPainterPath p;
    bool first = true;
    for (const auto& pt : pts) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    return p;
}

// Collects a glyph as one filled outline: strokes are turned into outlines of the weight's width,
// fills are united with them and cuts knock holes out of everything drawn so far.
class Glyph {
public:
    // The weight enters a glyph only through this width. Shapes filled directly, or stroked
    // through strokeOf() with a literal width, look the same in every weight.
    explicit Glyph(Weight w) : m_sw(strokeWidth(w)) {}

    double sw() const { return m_sw; }

    // The order of calls matters: filling after a cut covers the hole again, which is how badges
    // and slashes get a clear gap around them.
    void fill(const QPainterPath& p) { m_out = m_out.united(p); }
    // Rounding is the full width of an extra stroke around the edge, so the shape grows by half of
    // it on each side: 0.3 units for the default 0.6.
    void fillPolygon(std::initializer_list<QPointF> pts, double rounding = 0.6)
    {
        QPainterPath p;
        p.addPolygon(QPolygonF(QList<QPointF>(pts)));
        // addPolygon() leaves the polygon open; without closing it the rounding stroke would miss
        // the last edge.
        p.closeSubpath();
        fill(p);
        if (rounding > 0) // soften the corners the way a typeface would
            fill(strokeOf(p, rounding, Qt::RoundCap, Qt::RoundJoin));
    }
    // The width is centred on the path, so half of it lies outside: a circle of radius 9.5 reaches
    // 10.35 in regular. Factor scales the weight's width for finer or heavier details.
    void stroke(const QPainterPath& p, double factor = 1.0, Qt::PenCapStyle cap = Qt::RoundCap)
    {
        fill(strokeOf(p, m_sw * factor, cap, Qt::RoundJoin));
    }
    void line(QPointF a, QPointF b, double factor = 1.0)
    {
        QPainterPath p(a);
        p.lineTo(b);
        stroke(p, factor);
    }
    void polyline(std::initializer_list<QPointF> pts, double factor = 1.0) { stroke(lines(pts), factor); }
    // Removes only what has been gathered up to now; whatever is filled later is untouched.
    void cut(const QPainterPath& p) { m_out = m_out.subtracted(p); }
    // Knocks out a stroke with a small gap around it, as a filled symbol's inner mark.
    void cutStroke(const QPainterPath& p, double factor = 1.0)
    {
        // No gap is added here: it comes from a factor larger than that of the line drawn
        // afterwards. With 2.4 against 1 in regular, 4.08 against 1.7 leaves 1.19 clear on either
        // side.
        cut(strokeOf(p, m_sw * factor, Qt::RoundCap, Qt::RoundJoin));
    }

    // Merges overlapping subpaths, so the later fill shows no seams or accidental holes where
    // parts cross.
    QPainterPath result() const { return m_out.simplified(); }

    // Turns a line into the outline of its stroke, so that it can be united or subtracted like any
    // other shape. Width is in grid units and is not scaled by the weight.
    static QPainterPath strokeOf(const QPainterPath& p, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
    {
        QPainterPathStroker s;
        s.setWidth(width);
        s.setCapStyle(cap);
        s.setJoinStyle(join);
        return s.createStroke(p);
    }

private:
    double m_sw;
    QPainterPath m_out;
};

QPainterPath circle(double cx, double cy, double r)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

// Angles are Qt's: 0 at three o'clock, positive counterclockwise. A negative sweep runs clockwise,
// which decides the end at which an arrowhead must sit.
QPainterPath arc(double cx, double cy, double r, double startDeg, double sweepDeg)
{
    QPainterPath p;
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    // Starts the path on the arc itself; otherwise arcTo() would first draw a line from the
    // origin.
    p.arcMoveTo(box, startDeg);
    p.arcTo(box, startDeg, sweepDeg);
    return p;
}

// A four-pointed sparkle with concave sides.
QPainterPath sparkle(double cx, double cy, double r)
{
    // The control points lie this far from the centre on the diagonals, pulling the sides in: the
    // middle of a side is at 0.33 r in x and y, where a straight side would pass 0.5 r.
    const double k = 0.16 * r;
    QPainterPath p(QPointF(cx, cy - r));
    p.quadTo(cx + k, cy - k, cx + r, cy);
    p.quadTo(cx + k, cy + k, cx, cy + r);
    p.quadTo(cx - k, cy + k, cx - r, cy);
    p.quadTo(cx - k, cy - k, cx, cy - r);
    p.closeSubpath();
    return p;
}

// The telephone handset, earpiece at the top left, mouthpiece at the bottom right.
void handset(Glyph& g, const QTransform& t)
{
    // The grip is a curve stroked at a fixed 3.4, so the handset does not thicken with the weight.
    // The transform is applied to finished outlines, so it scales that thickness too.
    QPainterPath body(QPointF(6.2, 4.2));
    body.cubicTo(3.0, 6.5, 3.6, 12.2, 8.0, 16.2);
    body.cubicTo(12.0, 20.4, 17.6, 21.2, 19.8, 17.8);
    g.fill(t.map(Glyph::strokeOf(body, 3.4, Qt::RoundCap, Qt::RoundJoin)));
    QTransform ear;
    // The pad is drawn around the origin, turned there and then moved to its end of the grip; t
    // comes last, so that both ends follow the whole handset.
    ear.translate(6.6, 4.6);
    ear.rotate(-50);
    QPainterPath pad;
    pad.addRoundedRect(QRectF(-3.0, -2.1, 6.0, 4.2), 1.8, 1.8);
    g.fill(t.map(ear.map(pad)));
    QTransform mouth;
    mouth.translate(19.4, 17.4);
    mouth.rotate(-40);
    g.fill(t.map(mouth.map(pad)));
}

void speakerBody(Glyph& g)
{
    // The cone's wide edge is at x = 12 and its middle at y = 12, the point around which the
    // sound-wave arcs are centred.
    g.fillPolygon({{3, 9}, {7, 9}, {12, 4.5}, {12, 19.5}, {7, 15}, {3, 15}});
}

using Builder = std::function<void(Glyph&)>;

// A bell, symmetric about x = 12: its crown at `top`, its straight sides at `side` from `waist`
// down to `shoulder`, flaring out to `flare` at the rim, `rim` high.
QPainterPath bellShape(double top, double waist, double side, double shoulder, double flare, double rim)
{
    // The first handle is level with the crown and the second is straight above the waist, so the
    // two halves meet smoothly at the top and run into the sides without a kink. For side 6, top 3
    // and waist 10, handle is 7.56 and bend is 6.5.
    const double handle = 12 - (12 - side) * 0.74;
    const double bend = top + (waist - top) * 0.5;
    QPainterPath bell(QPointF(12, top));
    bell.cubicTo(handle, top, side, bend, side, waist);
    bell.lineTo(side, shoulder);
    bell.lineTo(flare, rim);
    // From here on the left half is mirrored as 24 - x, so only the left-hand values need
    // changing.
    bell.lineTo(24 - flare, rim);
    bell.lineTo(24 - side, shoulder);
    bell.lineTo(24 - side, waist);
    bell.cubicTo(24 - side, bend, 24 - handle, top, 12, top);
    bell.closeSubpath();
    return bell;
}

// The bell of "bell.fill", filled, with its clapper.
void filledBell(Glyph& g)
{
    // The 0.8 stroke rounds the corners and lowers the rim from 17.6 to 18.0, leaving 0.6 clear
    // above the clapper, which starts at 18.6.
    const QPainterPath bell = bellShape(3, 10, 6, 14.4, 3.8, 17.6);
    g.fill(bell);
    g.fill(Glyph::strokeOf(bell, 0.8, Qt::RoundCap, Qt::RoundJoin));
    g.fill(circle(12, 2.4, 1.4));
    QPainterPath clapper;
    clapper.addEllipse(QRectF(9.4, 18.6, 5.2, 3.4));
    g.fill(clapper);
}

QPainterPath shield()
{
    QPainterPath p(QPointF(12, 2.2));
    p.lineTo(20, 5.2);
    p.lineTo(20, 11);
    p.cubicTo(20, 16.2, 16.6, 19.8, 12, 21.8);
    p.cubicTo(7.4, 19.8, 4, 16.2, 4, 11);
    p.lineTo(4, 5.2);
    p.closeSubpath();
    return p;
}

QPainterPath flaskOutline()
{
    QPainterPath p(QPointF(9.6, 3));
    p.lineTo(9.6, 9.2);
    p.lineTo(4.2, 18.6);
    p.cubicTo(3.5, 19.9, 4.4, 21.5, 5.9, 21.5);
    p.lineTo(18.1, 21.5);
    p.cubicTo(19.6, 21.5, 20.5, 19.9, 19.8, 18.6);
    p.lineTo(14.4, 9.2);
    p.lineTo(14.4, 3);
    p.closeSubpath();
    return p;
}

// Level is the filled share, from 0 to 1, and is not clamped here. The full bar is 14.4 wide, so
// 0.25 gives 3.6; above 1 it would run into the case.
void battery(Glyph& g, double level, bool bolt)
{
    g.stroke(roundedRect(1.8, 7, 18.6, 10, 2.8), 0.85);
    g.fill(roundedRect(21.2, 10, 1.8, 4, 0.8));
    g.fill(roundedRect(3.9, 9.1, 14.4 * level, 5.8, 1.2));
    if (bolt) {
        QPainterPath mark;
        mark.addPolygon(QPolygonF({QPointF(12.4, 7.6), QPointF(8.0, 12.6), QPointF(11.0, 12.6), QPointF(10.2, 16.4),
                                   QPointF(14.6, 11.4), QPointF(11.6, 11.4)}));
        mark.closeSubpath();
        // Cuts the bolt together with a border of 0.8, half the stroke width, and then fills the
        // bolt alone, so it stands apart from the charge bar behind it.
        g.cut(Glyph::strokeOf(mark, 1.6, Qt::RoundCap, Qt::RoundJoin).united(mark));
        g.fill(mark);
    }
}

QPainterPath heart()
{
    QPainterPath p(QPointF(12, 21));
    p.cubicTo(4.4, 15.6, 2, 11.6, 2, 8);
    p.cubicTo(2, 4.9, 4.4, 2.8, 7.1, 2.8);
    p.cubicTo(9.2, 2.8, 11, 4, 12, 5.8);
    p.cubicTo(13, 4, 14.8, 2.8, 16.9, 2.8);
    p.cubicTo(19.6, 2.8, 22, 4.9, 22, 8);
    p.cubicTo(22, 11.6, 19.6, 15.6, 12, 21);
    p.closeSubpath();
    return p;
}

// Glyphs of the settings, the tour and the menu panel.
void addPanelGlyphs(std::map<QString, Builder>& b)
{
    b["hand.tap"] = [](Glyph& g) {
        // The finger and the palm are united before stroking, so that no line is drawn where they
        // overlap.
        g.stroke(roundedRect(9.6, 6.5, 4.2, 11, 2.1).united(roundedRect(7.2, 13, 11.5, 8.5, 3.4)), 0.85);
        g.stroke(arc(11.7, 6.8, 3.4, 20, 140), 0.7);
        g.stroke(arc(11.7, 6.8, 6.0, 25, 130), 0.7);
    };
    // One lock for both shields: knocked out of the filled one, where a fill would vanish, and
    // drawn inside the outlined one.
    const auto lock = [](bool cutOut, Glyph& g) {
        const QPainterPath body = roundedRect(8.4, 10.6, 7.2, 5.8, 1.2);
        const QPainterPath shackle = arc(12, 10.4, 2.3, 0, 180);
        if (cutOut) {
            g.cut(body);
            g.cutStroke(shackle, 0.75);
        } else {
            g.fill(body);
            g.stroke(shackle, 0.75);
        }
    };
    // Shared helpers are captured by value because the table keeps the builders long after this
    // function has returned; a reference to the local would dangle.
    b["lock.shield"] = [lock](Glyph& g) {
        g.stroke(shield());
        lock(false, g);
    };
    b["lock.shield.fill"] = [lock](Glyph& g) {
        g.fill(shield());
        lock(true, g);
    };
    // The outlined squares are inset by 0.5, as their stroke grows outwards: in regular they
    // measure 7 + 1.7 = 8.7 across, close to the 8 of the filled ones.
    const auto grid = [](bool filled, Glyph& g) {
        for (double y : {3.0, 13.0})
            for (double x : {3.0, 13.0}) {
                if (filled)
                    g.fill(roundedRect(x, y, 8, 8, 2.2));
                else
                    g.stroke(roundedRect(x + 0.5, y + 0.5, 7, 7, 2));
            }
    };
    b["square.grid.2x2"] = [grid](Glyph& g) { grid(false, g); };
    b["square.grid.2x2.fill"] = [grid](Glyph& g) { grid(true, g); };
    b["flask"] = [](Glyph& g) {
        g.stroke(flaskOutline());
        g.line({8, 3}, {16, 3});
        g.line({6.6, 15}, {17.4, 15}, 0.7);
    };
    b["flask.fill"] = [](Glyph& g) {
        g.fill(flaskOutline());
        g.fill(Glyph::strokeOf(flaskOutline(), 1.2, Qt::RoundCap, Qt::RoundJoin));
        g.line({8, 3}, {16, 3});
        // Cut after the fills, so the liquid's level shows as a thin gap in the solid flask.
        g.cutStroke(lines({{7.6, 13.2}, {16.4, 13.2}}), 0.5);
    };
    b["bell.badge.fill"] = [](Glyph& g) {
        filledBell(g);
        // The hole has radius 4.8 and the dot 3.3, which leaves a ring of 1.5 between bell and
        // badge. The bell must come first and the dot last.
        g.cut(circle(18.6, 5.4, 4.8));
        g.fill(circle(18.6, 5.4, 3.3));
    };
    b["capsule.fill"] = [](Glyph& g) { g.fill(roundedRect(2, 7, 20, 10, 5)); };
    b["display.2"] = [](Glyph& g) {
        g.stroke(roundedRect(8.5, 2.5, 13, 9.5, 1.8));
        // Clears the part of the rear display that the front one covers, with a margin, before the
        // front is stroked. Stroked in one go, the two frames would cross.
        g.cut(roundedRect(1, 5.5, 17, 13.5, 2.6));
        g.stroke(roundedRect(2.5, 7, 13, 9.5, 1.8));
        g.line({9, 16.5}, {9, 20.5});
        g.line({5.8, 21}, {12.2, 21});
    };
    b["rectangle.topthird.inset.filled"] = [](Glyph& g) {
        g.stroke(roundedRect(2.5, 4, 19, 16, 3));
        g.fill(roundedRect(5.2, 6.6, 13.6, 4.2, 1.2));
    };
    b["doc.on.clipboard"] = [](Glyph& g) {
        g.stroke(roundedRect(4.5, 4, 15, 17.5, 2.4));
        // One unit larger than the clip on each side, so the clip stands free of the board's top
        // edge.
        g.cut(roundedRect(7.6, 1.4, 8.8, 5.4, 1.6));
        g.fill(roundedRect(8.6, 2.4, 6.8, 3.4, 1.1));
        g.line({8.6, 11}, {15.4, 11}, 0.8);
        g.line({8.6, 14.4}, {15.4, 14.4}, 0.8);
        g.line({8.6, 17.8}, {12.8, 17.8}, 0.8);
    };
    b["exclamationmark.bubble"] = [](Glyph& g) {
        QPainterPath bubble;
        bubble.addEllipse(QRectF(2.5, 3, 19, 15));
        g.stroke(bubble);
        g.polyline({{5.2, 15.2}, {3.6, 21}, {10, 17.8}});
        g.line({12, 6.8}, {12, 11.2});
        g.fill(circle(12, 14.2, 1.2));
    };
    b["arrowshape.turn.up.left.fill"] = [](Glyph& g) {
        g.fillPolygon({{10.5, 3.2}, {2.4, 10.6}, {10.5, 18}}, 0.8);
        QPainterPath shaft(QPointF(9.5, 10.6));
        shaft.lineTo(12.6, 10.6);
        shaft.cubicTo(17.8, 10.6, 20.8, 13.8, 20.8, 19.8);
        // A fixed width of 5.2, so the shaft keeps its proportion to the filled arrowhead in every
        // weight.
        g.fill(Glyph::strokeOf(shaft, 5.2, Qt::RoundCap, Qt::RoundJoin));
    };
    b["battery.100percent.bolt"] = [](Glyph& g) { battery(g, 1.0, true); };
    b["battery.75percent"] = [](Glyph& g) { battery(g, 0.75, false); };
    b["battery.25percent"] = [](Glyph& g) { battery(g, 0.25, false); };
    b["hand.point.up.left.fill"] = [](Glyph& g) {
        QTransform t;
        // Turns finger and palm together about (12, 14); with y pointing down, a negative angle
        // leans the finger to the left.
        t.translate(12, 14);
        t.rotate(-32);
        t.translate(-12, -14);
        g.fill(t.map(roundedRect(9.8, 2.2, 4.2, 13, 2.1)));
        g.fill(t.map(roundedRect(7.2, 11.5, 11.5, 10.5, 3.6)));
    };
    b["hand.raised.fill"] = [](Glyph& g) {
        // The upper ends of the four fingers. Each height is 14.5 minus its top, so all of them
        // end at y = 14.5, well inside the palm that begins at 11. A step of 3.3 for a width of
        // 3.0 leaves 0.3 between them.
        const double tops[] = {5.2, 2.6, 3.2, 6.0};
        for (int i = 0; i < 4; ++i)
            g.fill(roundedRect(6.6 + 3.3 * i, tops[i], 3.0, 12.5 - tops[i] + 2, 1.5));
        g.fill(roundedRect(6.6, 11, 12.9, 11, 4.6));
        QTransform t;
        t.translate(6.2, 15.4);
        t.rotate(-38);
        g.fill(t.map(roundedRect(-1.5, -7.5, 3.0, 8.5, 1.5)));
    };
    b["heart.fill"] = [](Glyph& g) { g.fill(heart()); };
    b["person.crop.circle.fill"] = [](Glyph& g) {
        g.fill(circle(12, 12, 10));
        g.cut(circle(12, 9.2, 3.7));
        QPainterPath body;
        body.addEllipse(QPointF(12, 20.6), 7.2, 5.2);
        // The shoulders are clipped to radius 8.4, so a rim of 1.6 of the disc stays whole around
        // them.
        g.cut(body.intersected(circle(12, 12, 8.4)));
    };
    b["photo.fill"] = [](Glyph& g) {
        g.fill(roundedRect(2, 4, 20, 16, 3));
        QPainterPath hills;
        hills.addPolygon(QPolygonF({QPointF(4.6, 17.6), QPointF(9.6, 11.2), QPointF(13.2, 15), QPointF(15.6, 12.6),
                                    QPointF(19.4, 17.6)}));
        hills.closeSubpath();
        g.cut(hills);
        g.cut(circle(16, 8.4, 1.8));
    };
    b["play.circle"] = [](Glyph& g) {
        g.stroke(circle(12, 12, 9.5));
        g.fillPolygon({{9.8, 7.8}, {16.4, 12}, {9.8, 16.2}}, 0.8);
    };
    b["stop.circle.fill"] = [](Glyph& g) {
        g.fill(circle(12, 12, 10));
        g.cut(roundedRect(8.4, 8.4, 7.2, 7.2, 1.4));
    };
    b["playpause.fill"] = [](Glyph& g) {
        g.fillPolygon({{2.4, 6}, {11.2, 12}, {2.4, 18}}, 0.8);
        g.fill(roundedRect(13.6, 6, 3.2, 12, 0.9));
        g.fill(roundedRect(18.6, 6, 3.2, 12, 0.9));
    };
    b["rectangle.dashed.badge.record"] = [](Glyph& g) {
        // Needs a stroker of its own, since strokeOf() has no dashes. The pattern counts in stroke
        // widths: in regular, 2.72 drawn and 2.38 left out. Flat caps keep the gaps open, where
        // round ones would lengthen each dash by a full width.
        QPainterPathStroker dashes;
        dashes.setWidth(g.sw());
        dashes.setCapStyle(Qt::FlatCap);
        dashes.setDashPattern({1.6, 1.4});
        g.fill(dashes.createStroke(roundedRect(2.2, 4.2, 17, 13, 2.4)));
        g.cut(circle(18.6, 17.6, 5.4));
        g.fill(circle(18.6, 17.6, 3.8));
    };
    b["rectangle.portrait.and.arrow.right"] = [](Glyph& g) {
        g.stroke(roundedRect(3, 2.5, 11, 19, 2.4));
        QPainterPath door;
        door.addRect(QRectF(11.5, 8.4, 5, 7.2));
        // Opens the frame's right side, at x = 14, between y 8.4 and 15.6. It has to come before
        // the arrow, which passes through the opening.
        g.cut(door);
        g.line({8.6, 12}, {21, 12});
        g.polyline({{17.4, 8.4}, {21, 12}, {17.4, 15.6}});
    };
    b["sidebar.leading"] = [](Glyph& g) {
        g.stroke(roundedRect(2.5, 4, 19, 16, 3));
        g.line({9, 4.5}, {9, 19.5});
        g.line({4.9, 8}, {6.6, 8}, 0.8);
        g.line({4.9, 11}, {6.6, 11}, 0.8);
    };
    b["stethoscope"] = [](Glyph& g) {
        QPainterPath tube(QPointF(5.5, 2.5));
        tube.lineTo(5.5, 8.5);
        tube.cubicTo(5.5, 12.6, 7.4, 14.6, 10, 14.6);
        tube.cubicTo(12.6, 14.6, 14.5, 12.6, 14.5, 8.5);
        tube.lineTo(14.5, 2.5);
        g.stroke(tube);
        QPainterPath stem(QPointF(10, 14.6));
        stem.lineTo(10, 16.8);
        stem.cubicTo(10, 19.8, 12, 21.5, 14.6, 21.5);
        stem.cubicTo(17.2, 21.5, 18.8, 19.6, 18.8, 17);
        stem.lineTo(18.8, 14.2);
        g.stroke(stem);
        g.stroke(circle(18.8, 11.4, 2.6));
    };
    b["waveform"] = [](Glyph& g) {
        // Half heights of the bars about y = 12. The loop counts to 8, so a new bar needs both a
        // value here and a new bound; the last one stands at 2.6 + 7 × 2.7 = 21.5.
        const double halves[] = {1.5, 4.5, 8.5, 5.5, 9.5, 3.5, 6.5, 2.0};
        for (int i = 0; i < 8; ++i) {
            const double x = 2.6 + i * 2.7;
            g.line({x, 12 - halves[i]}, {x, 12 + halves[i]}, 0.9);
        }
    };
    b["calendar"] = [](Glyph& g) {
        const QPainterPath page = roundedRect(2.5, 4, 19, 17.5, 3);
        g.stroke(page);
        QPainterPath band;
        band.addRect(QRectF(2.5, 4, 19, 5));
        // Intersecting the band with the page keeps the page's rounded top corners; the bare
        // rectangle would stick out of them.
        g.fill(page.intersected(band));
        g.line({7.5, 2}, {7.5, 5.5}, 0.9);
        g.line({16.5, 2}, {16.5, 5.5}, 0.9);
        for (double y : {13.0, 17.0})
            for (double x : {7.0, 12.0, 17.0})
                g.fill(circle(x, y, 1.2));
    };
}

// Built once on first use and then only read, so the reference and the iterators taken from it
// stay valid while the program runs.
const std::map<QString, Builder>& builders()
{
    static const std::map<QString, Builder> table = [] {
        std::map<QString, Builder> b;
        b["xmark"] = [](Glyph& g) {
            g.line({6, 6}, {18, 18});
            g.line({18, 6}, {6, 18});
        };
        b["checkmark"] = [](Glyph& g) { g.polyline({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}); };
        b["checkmark.circle.fill"] = [](Glyph& g) {
            g.fill(circle(12, 12, 10));
            // The tick is a hole, not a second colour, so whatever lies behind the symbol shows
            // through it.
            g.cutStroke(lines({{7.5, 12.5}, {10.6, 15.6}, {16.5, 8.8}}));
        };
        b["xmark.circle.fill"] = [](Glyph& g) {
            g.fill(circle(12, 12, 10));
            g.cutStroke(lines({{8.5, 8.5}, {15.5, 15.5}}));
            g.cutStroke(lines({{15.5, 8.5}, {8.5, 15.5}}));
        };
        b["minus.circle.fill"] = [](Glyph& g) {
            g.fill(circle(12, 12, 10));
            g.cutStroke(lines({{7.5, 12}, {16.5, 12}}));
        };
        b["bolt.fill"] = [](Glyph& g) {
            g.fillPolygon({{14.2, 1.8}, {4.6, 13.6}, {11.2, 13.6}, {9.6, 22.2}, {19.4, 10.2}, {12.8, 10.2}});
        };
        b["record.circle"] = [](Glyph& g) {
            g.stroke(circle(12, 12, 9.5));
            g.fill(circle(12, 12, 5));
        };
        // The bells and feet shared by both alarm clocks, which differ only in the dial: stroked
        // with drawn hands, or filled with the hands cut out.
        auto alarmFrame = [](Glyph& g) {
            g.line({3.2, 6.2}, {6.2, 3.2}, 1.3);
            g.line({17.8, 3.2}, {20.8, 6.2}, 1.3);
            g.line({7.2, 20.2}, {5.6, 21.8});
            g.line({16.8, 20.2}, {18.4, 21.8});
        };
        b["alarm"] = [alarmFrame](Glyph& g) {
            alarmFrame(g);
            g.stroke(circle(12, 13, 8));
            g.polyline({{12, 8.8}, {12, 13}, {15, 15}});
        };
        b["alarm.fill"] = [alarmFrame](Glyph& g) {
            alarmFrame(g);
            g.fill(circle(12, 13, 8.8));
            g.cutStroke(lines({{12, 8.8}, {12, 13}, {15, 15}}), 0.9);
        };
        b["timer"] = [](Glyph& g) {
            g.stroke(circle(12, 13.5, 8.5));
            g.line({9.5, 2.5}, {14.5, 2.5});
            g.line({12, 2.5}, {12, 5});
            g.line({12, 13.5}, {15.5, 10});
            g.fill(circle(12, 13.5, 1.6));
        };
        // Returns one path with two subpaths, shaft and head, so the same arrow can be cut from a
        // disc or stroked inside a ring. The head's arms rise at 45 degrees, spread units each
        // way.
        auto downArrow = [](double top, double bottom, double spread) {
            QPainterPath p = lines({{12, top}, {12, bottom}});
            p.addPath(lines({{12 - spread, bottom - spread}, {12, bottom}, {12 + spread, bottom - spread}}));
            return p;
        };
        b["arrow.down.circle.fill"] = [downArrow](Glyph& g) {
            g.fill(circle(12, 12, 10));
            g.cutStroke(downArrow(6.8, 16.8, 4.4));
        };
        b["arrow.down.circle"] = [downArrow](Glyph& g) {
            g.stroke(circle(12, 12, 9.5));
            g.stroke(downArrow(7, 16.5, 4.2));
        };
        b["arrow.up"] = [](Glyph& g) {
            g.line({12, 20.5}, {12, 3.8});
            g.polyline({{5.5, 10.3}, {12, 3.8}, {18.5, 10.3}});
        };
        b["arrow.clockwise"] = [](Glyph& g) {
            // From 30 degrees, 300 clockwise, the arc ends at the top of the circle, near (12, 5).
            // The head's tip is there and points right, in the direction of travel.
            g.stroke(arc(12, 13, 8, 30, -300));
            g.polyline({{9.2, 2.0}, {12.4, 5.0}, {9.2, 8.0}});
        };
        b["arrow.up.forward.app"] = [](Glyph& g) {
            g.stroke(roundedRect(3.5, 3.5, 17, 17, 4.5));
            QPainterPath gap;
            gap.addRect(QRectF(12.5, 0.5, 11, 11));
            // Takes away the frame's top right corner, so the arrow leaves through a gap. The
            // arrow is drawn afterwards, or it would be cut as well.
            g.cut(gap);
            g.line({11, 13}, {20.5, 3.5});
            g.polyline({{13.5, 3.5}, {20.5, 3.5}, {20.5, 10.5}});
        };
        b["chevron.left"] = [](Glyph& g) { g.polyline({{15, 4}, {8, 12}, {15, 20}}, 1.15); };
        b["chevron.right"] = [](Glyph& g) { g.polyline({{9, 4}, {16, 12}, {9, 20}}, 1.15); };
        b["play.fill"] = [](Glyph& g) { g.fillPolygon({{6.5, 3.8}, {20, 12}, {6.5, 20.2}}, 1.2); };
        b["pause.fill"] = [](Glyph& g) {
            g.fill(roundedRect(5.5, 4, 4.8, 16, 1.2));
            g.fill(roundedRect(13.7, 4, 4.8, 16, 1.2));
        };
        b["stop.fill"] = [](Glyph& g) { g.fill(roundedRect(5, 5, 14, 14, 2.6)); };
        b["forward.fill"] = [](Glyph& g) {
            g.fillPolygon({{2, 6}, {11.5, 12}, {2, 18}}, 1.0);
            g.fillPolygon({{12, 6}, {21.5, 12}, {12, 18}}, 1.0);
        };
        b["backward.fill"] = [](Glyph& g) {
            g.fillPolygon({{22, 6}, {12.5, 12}, {22, 18}}, 1.0);
            g.fillPolygon({{12, 6}, {2.5, 12}, {12, 18}}, 1.0);
        };
        b["speaker.wave.3.fill"] = [](Glyph& g) {
            speakerBody(g);
            // The radii grow by 3 around the cone, more than the regular stroke of about 1.45, so
            // the waves stay apart.
            g.stroke(arc(12, 12, 3.6, -42, 84), 0.85);
            g.stroke(arc(12, 12, 6.6, -45, 90), 0.85);
            g.stroke(arc(12, 12, 9.6, -48, 96), 0.85);
        };
        b["speaker.slash.fill"] = [](Glyph& g) {
            speakerBody(g);
            // The wide cut clears a lane through the speaker, and the thinner line is then laid in
            // the middle of it.
            g.cutStroke(lines({{2.5, 3.5}, {21.5, 21.5}}), 2.4);
            g.line({2.5, 3.5}, {21.5, 21.5});
        };
        b["moon.fill"] = [](Glyph& g) {
            g.fill(circle(11.5, 12.5, 9));
            // A crescent remains because the cutting circle is moved up and to the right.
            g.cut(circle(16.5, 7.5, 7.5));
        };
        b["sun.max.fill"] = [](Glyph& g) {
            g.fill(circle(12, 12, 4.6));
            for (int i = 0; i < 8; ++i) {
                // Eight rays 45 degrees apart, from radius 7.4 to 10.2. The disc ends at 4.6, so a
                // gap remains even after the round caps have lengthened each ray.
                const double a = i * std::numbers::pi / 4;
                g.line({12 + 7.4 * std::cos(a), 12 + 7.4 * std::sin(a)},
                       {12 + 10.2 * std::cos(a), 12 + 10.2 * std::sin(a)});
            }
        };
        b["paperplane.fill"] = [](Glyph& g) { g.fillPolygon({{2.8, 11.2}, {21.2, 3.0}, {14.2, 21.2}, {11.2, 12.8}}); };
        b["arrow.up.right.square"] = [](Glyph& g) {
            g.stroke(roundedRect(3.5, 3.5, 17, 17, 4.5));
            g.line({8.8, 15.2}, {15.2, 8.8});
            g.polyline({{10.2, 8.8}, {15.2, 8.8}, {15.2, 13.8}});
        };
        b["bell.and.waves.left.and.right.fill"] = [](Glyph& g) {
            const QPainterPath bell = bellShape(5, 9.6, 8.2, 13.2, 6.8, 15.4);
            g.fill(bell);
            g.fill(circle(12, 17.2, 1.5));
            // Starting at 145 and sweeping 70 puts the middle at 180 degrees, due left; the arc
            // below is its mirror image, centred on 0.
            g.stroke(arc(12, 10.5, 8.6, 145, 70));
            g.stroke(arc(12, 10.5, 8.6, -35, 70));
        };
        b["bell.fill"] = [](Glyph& g) { filledBell(g); };
        b["music.note"] = [](Glyph& g) {
            QPainterPath head;
            head.addEllipse(QPointF(0, 0), 3.8, 2.9);
            QTransform t;
            t.translate(8.4, 18.2);
            t.rotate(-20);
            // The head is tilted around the origin first and moved into place afterwards; the stem
            // then starts inside it, so the two join.
            g.fill(t.map(head));
            g.line({11.6, 17.5}, {11.6, 3.6});
            g.polyline({{11.6, 3.6}, {18.4, 5.6}, {18.4, 9.4}, {11.6, 7.4}});
        };
        b["camera.viewfinder"] = [](Glyph& g) {
            g.polyline({{3, 8}, {3, 3}, {8, 3}});
            g.polyline({{16, 3}, {21, 3}, {21, 8}});
            g.polyline({{21, 16}, {21, 21}, {16, 21}});
            g.polyline({{8, 21}, {3, 21}, {3, 16}});
            g.fill(roundedRect(6.8, 9, 10.4, 7.6, 1.6));
            g.fill(roundedRect(9.6, 7.6, 4.8, 2.4, 0.8));
            g.cut(circle(12, 12.8, 2.3));
        };
        b["tray.full.fill"] = [](Glyph& g) {
            g.polyline({{2.8, 13.5}, {6, 4.5}, {18, 4.5}, {21.2, 13.5}});
            QPainterPath base(QPointF(2.5, 13.2));
            base.lineTo(8.5, 13.2);
            base.cubicTo(8.5, 15, 10, 16.3, 12, 16.3);
            base.cubicTo(14, 16.3, 15.5, 15, 15.5, 13.2);
            base.lineTo(21.5, 13.2);
            base.lineTo(21.5, 18.5);
            base.cubicTo(21.5, 19.6, 20.6, 20.5, 19.5, 20.5);
            base.lineTo(4.5, 20.5);
            base.cubicTo(3.4, 20.5, 2.5, 19.6, 2.5, 18.5);
            base.closeSubpath();
            g.fill(base);
            g.line({8.5, 8}, {15.5, 8}, 0.8);
            g.line({7.8, 10.8}, {16.2, 10.8}, 0.8);
        };
        b["doc.fill"] = [](Glyph& g) {
            g.fillPolygon({{5, 2}, {13.8, 2}, {19, 7.2}, {19, 22}, {5, 22}}, 1.6);
            g.cutStroke(lines({{13.6, 1.5}, {13.6, 7.4}, {19.5, 7.4}}), 0.6);
        };
        b["doc"] = [](Glyph& g) {
            // The last point repeats the first, since lines() does not close its path.
            g.stroke(lines({{13.8, 2.5}, {5.5, 2.5}, {5.5, 21.5}, {18.5, 21.5}, {18.5, 7.2}, {13.8, 2.5}}));
            g.polyline({{13.6, 2.8}, {13.6, 7.4}, {18.2, 7.4}}, 0.8);
        };
        b["dot.radiowaves.left.and.right"] = [](Glyph& g) {
            g.fill(circle(12, 12, 2.2));
            g.stroke(arc(12, 12, 5.6, -40, 80));
            g.stroke(arc(12, 12, 5.6, 140, 80));
            g.stroke(arc(12, 12, 9.6, -45, 90));
            g.stroke(arc(12, 12, 9.6, 135, 90));
        };
        b["eye"] = [](Glyph& g) {
            // An almond outline around a filled pupil.
            QPainterPath lid(QPointF(1.8, 12));
            lid.cubicTo(6.2, 4.6, 17.8, 4.6, 22.2, 12);
            lid.cubicTo(17.8, 19.4, 6.2, 19.4, 1.8, 12);
            lid.closeSubpath();
            g.stroke(lid);
            g.fill(circle(12, 12, 3.6));
        };
        b["exclamationmark.circle.fill"] = [](Glyph& g) {
            g.fill(circle(12, 12, 10));
            g.cutStroke(lines({{12, 6.6}, {12, 13.2}}), 1.05);
            g.cut(circle(12, 17, 1.5));
        };
        b["folder.fill"] = [](Glyph& g) {
            g.fillPolygon({{2.5, 4.5}, {9, 4.5}, {11, 6.5}, {21.5, 6.5}, {21.5, 19.5}, {2.5, 19.5}}, 1.6);
            g.cutStroke(lines({{2.5, 9.2}, {21.5, 9.2}}), 0.45);
        };
        b["sparkles"] = [](Glyph& g) {
            g.fill(sparkle(10, 13.5, 8.5));
            g.fill(sparkle(18.8, 5.2, 3.8));
            g.fill(sparkle(19.4, 17.6, 2.6));
        };
        b["bookmark.fill"] = [](Glyph& g) { g.fillPolygon({{6, 2.5}, {18, 2.5}, {18, 21.5}, {12, 16.5}, {6, 21.5}}, 1.2); };
        b["bookmark"] = [](Glyph& g) { g.stroke(lines({{6.5, 3}, {17.5, 3}, {17.5, 21}, {12, 16.6}, {6.5, 21}, {6.5, 3}})); };
        // Shared by the three outlined bells, so the plain, badged and slashed forms line up
        // exactly when one replaces another.
        const auto bellOutline = [] { return bellShape(3.6, 10, 6.6, 14.2, 4.6, 17.2); };
        b["bell"] = [bellOutline](Glyph& g) {
            g.stroke(bellOutline());
            // Sweeping counterclockwise from 180 degrees passes the bottom, so this is the lower
            // half of the circle, hanging as the clapper.
            g.stroke(arc(12, 18.6, 2.2, 180, 180));
        };
        b["bell.badge"] = [bellOutline](Glyph& g) {
            g.stroke(bellOutline());
            g.stroke(arc(12, 18.6, 2.2, 180, 180));
            g.cut(circle(18.4, 5.6, 4.6));
            g.fill(circle(18.4, 5.6, 3.2));
        };
        b["bell.slash"] = [bellOutline](Glyph& g) {
            g.stroke(bellOutline());
            g.stroke(arc(12, 18.6, 2.2, 180, 180));
            // A cut of 1.6 widths under a line of 1 leaves 0.3 of a width on each side, 0.51 units
            // in regular.
            g.cutStroke(lines({{4, 3}, {20, 21}}), 1.6);
            g.stroke(lines({{4, 3}, {20, 21}}));
        };
        b["gearshape"] = [](Glyph& g) {
            QPainterPath ring;
            for (int i = 0; i < 8; ++i) {
                QTransform t;
                t.translate(12, 12);
                t.rotate(i * 45.0);
                // Each tooth is drawn pointing up from the centre and then turned in steps of 45
                // degrees.
                ring = ring.united(t.map(roundedRect(-2.1, -10.2, 4.2, 5.0, 1.1)));
            }
            g.fill(ring);
            g.stroke(circle(12, 12, 6.6));
            // The teeth reach in to radius 5.2; this trims them to 5.6 for a round inner edge. The
            // hub follows, as the cut would erase it.
            g.cut(circle(12, 12, 5.6));
            g.stroke(circle(12, 12, 2.8));
        };
        const auto pinHead = [](bool filled, Glyph& g) {
            QPainterPath head;
            head.addPolygon(QPolygonF({{8, 3}, {16, 3}, {15, 10}, {18, 14}, {6, 14}, {9, 10}}));
            head.closeSubpath();
            if (filled)
                g.fill(head);
            // Stroked in both forms, so the filled and outlined pins have the same silhouette.
            g.stroke(head);
            g.line({12, 14}, {12, 21.5});
        };
        b["pin"] = [pinHead](Glyph& g) { pinHead(false, g); };
        b["pin.fill"] = [pinHead](Glyph& g) { pinHead(true, g); };
        b["pin.slash"] = [pinHead](Glyph& g) {
            pinHead(false, g);
            g.cutStroke(lines({{3, 3}, {21, 21}}), 2.4);
            g.line({3.5, 3.5}, {20.5, 20.5});
        };
        b["clock.arrow.circlepath"] = [](Glyph& g) {
            // The arc starts at 200 degrees, on the left just below the middle, where the filled
            // head sits. It covers 320 degrees, which leaves a gap of 40 beyond the head.
            g.stroke(arc(12, 12, 8.5, 200, -320));
            g.fillPolygon({{1.4, 9.6}, {7.0, 9.6}, {4.2, 13.8}}, 0.6);
            g.polyline({{12, 7.5}, {12, 12}, {15, 14}});
        };
        b["text.alignleft"] = [](Glyph& g) {
            g.line({3.5, 5.5}, {20.5, 5.5});
            g.line({3.5, 10}, {15, 10});
            g.line({3.5, 14.5}, {20.5, 14.5});
            g.line({3.5, 19}, {12.5, 19});
        };
        b["message.fill"] = [](Glyph& g) {
            QPainterPath bubble;
            bubble.addEllipse(QRectF(2, 3, 20, 15.5));
            g.fill(bubble);
            g.fillPolygon({{5.2, 14.6}, {3.0, 21.6}, {10.4, 17.6}}, 0.8);
        };
        b["gearshape.fill"] = [](Glyph& g) {
            g.fill(circle(12, 12, 7.2));
            for (int i = 0; i < 8; ++i) {
                QTransform t;
                t.translate(12, 12);
                t.rotate(i * 45.0);
                g.fill(t.map(roundedRect(-2.2, -10.4, 4.4, 5.4, 1.2)));
            }
            g.cut(circle(12, 12, 3.2));
        };
        b["person.fill"] = [](Glyph& g) {
            g.fill(circle(12, 7, 4.4));
            QPainterPath body(QPointF(3.8, 21.5));
            body.cubicTo(3.8, 16, 7.6, 13.2, 12, 13.2);
            body.cubicTo(16.4, 13.2, 20.2, 16, 20.2, 21.5);
            body.closeSubpath();
            g.fill(body);
        };
        b["photo"] = [](Glyph& g) {
            g.stroke(roundedRect(2.5, 4.5, 19, 15, 2.5));
            g.fillPolygon({{5.5, 17}, {10, 11.5}, {13.4, 15}, {15.8, 12.6}, {18.8, 17}}, 0.8);
            g.fill(circle(16, 8.4, 1.6));
        };
        b["link"] = [](Glyph& g) {
            QTransform t;
            t.translate(12, 12);
            t.rotate(-45);
            // The two loops span -9.5 to 1 and -1 to 9.5 along their axis, so they overlap by 2
            // units in the middle before the 45-degree turn.
            g.stroke(t.map(roundedRect(-9.5, -3.2, 10.5, 6.4, 3.2)));
            g.stroke(t.map(roundedRect(-1, -3.2, 10.5, 6.4, 3.2)));
        };
        b["square.and.arrow.down"] = [](Glyph& g) {
            g.polyline({{8, 9.5}, {5, 9.5}, {5, 21}, {19, 21}, {19, 9.5}, {16, 9.5}});
            g.line({12, 2.5}, {12, 15});
            g.polyline({{8.5, 11.5}, {12, 15}, {15.5, 11.5}});
        };
        b["doc.on.doc"] = [](Glyph& g) {
            // The copy behind, cut where the front sheet covers it.
            g.stroke(roundedRect(3.5, 3, 11.5, 14, 2.2));
            // Larger than the front sheet on each side, so a gap remains once that sheet's stroke
            // has grown outwards.
            g.cut(roundedRect(7, 6, 15, 17.5, 3.2));
            g.stroke(roundedRect(8.5, 7.5, 11.5, 14, 2.2));
        };
        b["pencil.tip.crop.circle"] = [](Glyph& g) {
            g.stroke(circle(12, 12, 9.5));
            // The pencil's tip, point down, inside the circle.
            g.fillPolygon({{9.4, 6}, {14.6, 6}, {14.6, 12.6}, {12, 17.4}, {9.4, 12.6}}, 0.8);
            g.cutStroke(lines({{9.4, 12.4}, {14.6, 12.4}}), 0.45);
        };
        b["trash"] = [](Glyph& g) {
            g.line({3.5, 6}, {20.5, 6});
            g.polyline({{9, 6}, {9, 3.2}, {15, 3.2}, {15, 6}});
            g.polyline({{5.8, 6}, {6.8, 20.8}, {17.2, 20.8}, {18.2, 6}});
            g.line({10, 10}, {10, 17}, 0.8);
            g.line({14, 10}, {14, 17}, 0.8);
        };
        b["arrow.counterclockwise"] = [](Glyph& g) {
            // The counterpart of "arrow.clockwise": 300 degrees counterclockwise from 150 also
            // ends at the top, with the head pointing left.
            g.stroke(arc(12, 13, 8, 150, 300));
            g.polyline({{14.8, 2.0}, {11.6, 5.0}, {14.8, 8.0}});
        };
        b["plus"] = [](Glyph& g) {
            g.line({12, 4}, {12, 20});
            g.line({4, 12}, {20, 12});
        };
        b["list.bullet"] = [](Glyph& g) {
            for (double y : {6.0, 12.0, 18.0}) {
                g.fill(circle(4.5, y, 1.7));
                g.line({9, y}, {20.5, y});
            }
        };
        b["speaker.wave.2.fill"] = [](Glyph& g) {
            speakerBody(g);
            g.stroke(arc(12, 12, 3.6, -42, 84), 0.85);
            g.stroke(arc(12, 12, 6.6, -45, 90), 0.85);
        };
        b["cursorarrow"] = [](Glyph& g) {
            // The pointer: a dark arrow with a light rim, tip at the top left.
            QPainterPath arrow;
            arrow.addPolygon(QPolygonF(QList<QPointF>{{5, 2}, {5, 19.5}, {9.4, 15.4}, {12.4, 22}, {15.4, 20.6},
                                                      {12.6, 14.2}, {18.6, 14.2}}));
            arrow.closeSubpath();
            g.fill(arrow);
            g.fill(Glyph::strokeOf(arrow, 0.8, Qt::RoundCap, Qt::RoundJoin));
        };
        b["pencil.tip"] = [](Glyph& g) {
            g.fillPolygon({{8, 3}, {16, 3}, {16, 13}, {12, 21}, {8, 13}}, 0.8);
            g.cutStroke(lines({{8, 12.6}, {16, 12.6}}), 0.45);
        };
        b["tray.and.arrow.down.fill"] = [](Glyph& g) {
            QPainterPath base(QPointF(2.5, 13.2));
            base.lineTo(8.5, 13.2);
            base.cubicTo(8.5, 15, 10, 16.3, 12, 16.3);
            base.cubicTo(14, 16.3, 15.5, 15, 15.5, 13.2);
            base.lineTo(21.5, 13.2);
            base.lineTo(21.5, 18.5);
            base.cubicTo(21.5, 19.6, 20.6, 20.5, 19.5, 20.5);
            base.lineTo(4.5, 20.5);
            base.cubicTo(3.4, 20.5, 2.5, 19.6, 2.5, 18.5);
            base.closeSubpath();
            g.fill(base);
            g.line({12, 2.5}, {12, 11});
            g.polyline({{8.5, 7.8}, {12, 11.3}, {15.5, 7.8}});
        };
        b["airplayaudio"] = [](Glyph& g) {
            // Both arcs are open at the bottom, by 120 and 100 degrees, and the triangle stands in
            // that opening.
            g.stroke(arc(12, 11, 8.5, -30, 240), 0.8);
            g.stroke(arc(12, 11, 5, -40, 260), 0.8);
            g.fill(circle(12, 11, 1.9));
            g.fillPolygon({{12, 14}, {17, 21.5}, {7, 21.5}}, 0.8);
        };
        b["hand.tap.fill"] = [](Glyph& g) {
            // A raised finger over the palm, with the tap's two rings above it.
            g.fill(roundedRect(9.6, 6.5, 4.2, 11, 2.1));
            g.fill(roundedRect(7.2, 13, 11.5, 9, 3.4));
            g.stroke(arc(11.7, 6.8, 3.4, 20, 140), 0.7);
            g.stroke(arc(11.7, 6.8, 6.0, 25, 130), 0.7);
        };
        b["power"] = [](Glyph& g) {
            // Runs clockwise from 60 round to 120 degrees, leaving 60 degrees open at the top for
            // the upright line.
            g.stroke(arc(12, 13, 8, 60, -300));
            g.line({12, 2.5}, {12, 11});
        };
        b["magnifyingglass"] = [](Glyph& g) {
            g.stroke(circle(10, 10, 6.6));
            g.line({14.8, 14.8}, {20.8, 20.8}, 1.35);
        };
        b["iphone"] = [](Glyph& g) {
            g.stroke(roundedRect(6, 2, 12, 20, 3));
            g.line({10.5, 4.6}, {13.5, 4.6}, 0.8);
        };
        b["play.rectangle.fill"] = [](Glyph& g) {
            g.fill(roundedRect(2, 4, 20, 16, 4));
            QPainterPath tri;
            tri.addPolygon(QPolygonF({QPointF(10, 8.4), QPointF(15.6, 12), QPointF(10, 15.6)}));
            tri.closeSubpath();
            g.cut(tri);
        };
        b["phone.fill"] = [](Glyph& g) { handset(g, QTransform()); };
        b["phone.down.fill"] = [](Glyph& g) {
            QPainterPath body(QPointF(3.4, 14.6));
            body.cubicTo(6.4, 8.6, 17.6, 8.6, 20.6, 14.6);
            g.fill(Glyph::strokeOf(body, 3.4, Qt::RoundCap, Qt::RoundJoin));
            g.fill(roundedRect(1.4, 13.2, 5.4, 4.2, 1.8));
            g.fill(roundedRect(17.2, 13.2, 5.4, 4.2, 1.8));
        };
        // At 0.78 of its size and moved down by 5.28, the handset still ends at the grid's bottom
        // left corner (24 × 0.78 + 5.28 = 24), which frees the top right for the arrow.
        auto incoming = [](Glyph& g) {
            QTransform t;
            t.translate(0, 24 * 0.22);
            t.scale(0.78, 0.78);
            handset(g, t);
            g.line({21, 3}, {14.4, 9.6});
            g.polyline({{14.4, 4.8}, {14.4, 9.6}, {19.2, 9.6}});
        };
        b["phone.arrow.down.left"] = incoming;
        b["phone.arrow.down.left.fill"] = incoming;
        // Writes into the same map by name, so a name used in both places would take the builder
        // set there.
        addPanelGlyphs(b);
        return b;
    }();
    return table;
}

QPainterPath logoOutline()
{
    // The island hanging from the top edge with a pill just below it.
    QPainterPath p = NotchShape{3.2, 5.0, 5.2, false}.path(QRectF(0, 0, 26, 10));
    // Centred under the shape above, as 8.5 + 4.5 = 13 is half of 26. It starts at 11.4, below
    // that shape's rectangle, so the two subpaths stay apart.
    p.addPath(CapsuleShape{}.path(QRectF(8.5, 11.4, 9, 3.6)));
    return p;
}

// Outlines differ by weight, so a key needs both fields; the equality and the qHash() below are
// what QHash asks of a key type.
struct CacheKey {
    QString name;
    Weight weight;
    bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& k, size_t seed = 0)
{
    // Mixing in the weight gives the weights of one name different hashes, so they do not all
    // collide.
    return ::qHash(k.name, seed) ^ size_t(k.weight);
}

} // namespace

// Only looks the name up; no outline is built.
bool has(const QString& name)
{
    return name == kLogo || builders().contains(name);
}

QStringList names()
{
    QStringList out{kLogo};
    for (const auto& [name, _] : builders())
        out << name;
    // The map's keys are already in order, but the logo was put in front and has to find its place
    // among them.
    out.sort();
    return out;
}

QSizeF designSize(const QString& name)
{
    // An unknown name gets the grid size as well, so this cannot tell whether a symbol exists;
    // has() can.
    return name == kLogo ? kLogoSize : QSizeF(kGrid, kGrid);
}

// Returns the glyph in design units. An unknown name gives an empty path and is not stored, so
// stray names cannot make the cache grow.
QPainterPath outline(const QString& name, Weight weight)
{
    static QHash<CacheKey, QPainterPath> cache;
    const CacheKey key{name, weight};
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPainterPath result;
    if (name == kLogo) {
        result = logoOutline();
    } else if (auto it = builders().find(name); it != builders().end()) {
        // Every build starts from an empty Glyph, so builders must not count on anything left from
        // an earlier one.
        Glyph g(weight);
        it->second(g);
        result = g.result();
    } else {
        return {};
    }
    cache.insert(key, result);
    return result;
}

QPainterPath path(const QString& name, const QRectF& box, Weight weight)
{
    const QPainterPath base = outline(name, weight);
    // The negated comparisons also refuse a box whose width or height is NaN.
    if (base.isEmpty() || !(box.width() > 0) || !(box.height() > 0))
        return {};
    const QSizeF grid = designSize(name);
    // The smaller ratio keeps the proportions and fits the whole symbol: in a 48 × 30 box a
    // 24-unit glyph is scaled by 1.25 to 30 × 30, with 9 free on the left and right.
    const double s = std::min(box.width() / grid.width(), box.height() / grid.height());
    QTransform t;
    // The translation is set first but acts last: points are scaled in design units and then
    // moved, so the offset is in the units of the box.
    t.translate(box.center().x() - grid.width() * s / 2, box.center().y() - grid.height() * s / 2);
    t.scale(s, s);
    return t.map(base);
}

// The point size is the height. Table symbols are square, while the logo keeps its 26 to 15 shape:
// 30 points give 52 × 30. A negative size becomes 0.
QSizeF sizeForPointSize(const QString& name, double pointSize)
{
    const double s = std::max(0.0, finiteOrZero(pointSize));
    if (name == kLogo)
        return {s * kLogoSize.width() / kLogoSize.height(), s};
    return {s, s};
}

// The result tells whether the name is known, not whether anything was drawn: a known symbol in an
// empty box returns true and leaves the painter alone.
bool paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color, Weight weight)
{
    if (!has(name))
        return false;
    const QPainterPath p = path(name, box, weight);
    if (p.isEmpty())
        return true;
    // Keeps the antialiasing hint set here from outlasting the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(p, color);
    painter.restore();
    return true;
}

} // namespace vesk::Symbols
