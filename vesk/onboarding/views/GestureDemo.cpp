/*
 * Turns a gesture demo and an elapsed time into one finished layer tree. Each demo is a ring of
 * still phases; the time picks the step in progress and how far it has come, both neighbouring
 * phases are built, and their trees are blended. No playback state is kept, so equal arguments
 * give equal frames. Blending needs matching trees, so the phases of one demo must hold the same
 * layers in the same order and under the same names.
 */
#include "vesk/onboarding/views/GestureDemo.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/motion/Spring.h"

#include <algorithm>
#include <cmath>

namespace vesk::GestureDemo {

namespace {

using L = ShowcaseLayer;
using C = Kind::Case;

QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(a)); }
QColor black(double a) { return QColor::fromRgbF(0, 0, 0, float(a)); }
const QColor orange(255, 159, 10);
const QColor amber(255, 214, 10);
const QColor blue(10, 132, 255);
const QColor red(255, 69, 58);
const QColor green(48, 209, 88);
const QColor teal(127, 214, 200);

// A layer placed with its top edge on the card's top and its centre on the card's centre line,
// then moved by (x, y).
L placed(L l, double cardWidth, double x, double y)
{
    // The frame holds the resting place and the offset holds the motion. A 120 wide notch on a 200
    // wide card starts at 40, and since left edge and width are blended together, it stays centred
    // while its size changes.
    l.frame.moveTopLeft(QPointF((cardWidth - l.frame.width()) / 2, 0));
    l.offset = QPointF(x, y);
    return l;
}

L artTile(const QColor& colour, double notchHeight, double opacity = 1)
{
    // A 13 point tile centred by height: in a notch 20 high its top lies at 3.5.
    L l = L::rect(QRectF(6, (notchHeight - 13) / 2, 13, 13), 3, colour.lighter(125));
    l.gradient = L::Gradient::vertical;
    l.fill2 = colour.darker(115);
    l.opacity = opacity;
    return std::move(l).named(QStringLiteral("art"));
}

L notch(QSizeF size, std::vector<L> marks, std::optional<QColor> glow = {})
{
    L l = L::rect(QRectF(QPointF(0, 0), size), 8, Qt::black).withBorder(white(0.12), 0.5);
    l.shape = L::Shape::notch;
    // Marks are cut to the notch's outline, so content laid out for the open size doesn't spill
    // while it is still growing.
    l.clip = true;
    l.shadow = L::Shadow{glow ? QColor::fromRgbF(glow->redF(), glow->greenF(), glow->blueF(), 0.8f) : QColor(Qt::transparent),
                         8, {}};
    l.children = std::move(marks);
    return std::move(l).named(QStringLiteral("notch"));
}

L fingers(double opacity)
{
    // Two dots of 11, the second starting at 18, make up the width of 29 that centring relies on.
    L l = L::group(QRectF(0, 0, 29, 11));
    for (int i = 0; i < 2; ++i) {
        L f = L::circle(QRectF(i * 18, 0, 11, 11), white(0.85));
        f.shadow = L::Shadow{black(0.4), 3, {}};
        l.children.push_back(std::move(f));
    }
    l.opacity = opacity;
    return std::move(l).named(QStringLiteral("fingers"));
}

L pointer(double scale, double opacity)
{
    L l = L::glyph(QStringLiteral("cursorarrow"), 16, Qt::white);
    l.shadow = L::Shadow{black(0.6), 2, {}};
    l.scale = scale;
    l.opacity = opacity;
    return std::move(l).named(QStringLiteral("pointer"));
}

L caption(const QString& text, double opacity)
{
    L l = L::label(text, 9, QFont::DemiBold, Qt::white);
    l.opacity = opacity;
    return std::move(l).named(QStringLiteral("caption"));
}

// The demo's pill: a tinted symbol disc and the title on a grey capsule, scaled about its top centre.
L demoPill(const QString& symbol, const QColor& tint, const QString& title, double scale, double opacity)
{
    L text = L::label(title, 9, QFont::DemiBold, Qt::white);
    // Margin, disc, gap, text and margin, so a 50 wide title gives 88. The text starts at 30, the
    // sum of the first three; change them together.
    const double width = 8 + 16 + 6 + text.frame.width() + 8;
    text.frame.moveTopLeft(QPointF(30, (24 - text.frame.height()) / 2));
    L capsule = L::capsule(QRectF(0, 0, width, 24), QColor::fromRgbF(0.16f, 0.16f, 0.16f)).withBorder(white(0.18), 0.6);
    L disc = L::circle(QRectF(8, 4, 16, 16), tint);
    L glyph = L::glyph(symbol, 9, Qt::white, Symbols::Weight::bold);
    glyph.frame.moveCenter(disc.frame.center());
    L l = L::group(QRectF(0, 0, width, 24), {std::move(capsule), std::move(disc), std::move(glyph), std::move(text)});
    // Anchored at the top centre, the pill grows downwards from the notch instead of in both
    // directions.
    l.anchor = QPointF(0.5, 0);
    l.scale = scale;
    l.opacity = opacity;
    return std::move(l).named(QStringLiteral("pill"));
}

L centred(L l, QSizeF in)
{
    l.frame.moveCenter(QPointF(in.width() / 2, in.height() / 2));
    return l;
}

// The stage of `kind` in `p`, back to front, for a card `w` wide.
std::vector<L> stage(const Kind& kind, int p, double w, QSizeF n)
{
    // Nothing may be left out of a phase: what is not visible stays in the list at opacity 0,
    // otherwise the blend would give up and jump.
    std::vector<L> s;
    switch (kind.which) {
    // The pointer waits, presses on the notch at 0.8 of its size, vanishes while the notch is
    // open, and returns. The last phase looks like the first, so the step between them is a pause.
    case C::click: {
        const bool open = p == 2;
        const QSizeF size = open ? QSizeF(170, 74) : n;
        L art = L::rect(QRectF(0, 0, 30, 30), 6, orange.lighter(125));
        art.gradient = L::Gradient::vertical;
        art.fill2 = orange.darker(115);
        L line1 = L::capsule(QRectF(38, 8, 70, 5), white(0.8));
        L line2 = L::capsule(QRectF(38, 17, 50, 5), white(0.35));
        L card = L::group(QRectF(0, 0, 108, 30), {std::move(art), std::move(line1), std::move(line2)});
        card.opacity = open ? 1 : 0;
        s.push_back(placed(notch(size, {centred(std::move(card).named(QStringLiteral("miniCard")), size)}), w, 0, 0));
        const bool home = p == 0 || p == 3;
        s.push_back(placed(pointer(p == 1 ? 0.8 : 1, open ? 0 : 1), w, home ? 70 : 6, home ? 80 : 4));
        break;
    }
    case C::swipeSideways: {
        L forward = L::glyph(QStringLiteral("forward.fill"), 7, white(p == 1 ? 1.0 : 0.4));
        // The symbol is 7 wide and keeps 7 from the right edge, which puts it at 106, and at 6.5
        // from the top.
        forward.frame.moveTopLeft(QPointF(120 - 7 - 7, (20 - 7) / 2.0));
        s.push_back(placed(notch({120, 20}, {artTile(p == 2 ? blue : orange, 20), std::move(forward).named(QStringLiteral("forward"))}), w, 0, 0));
        s.push_back(placed(fingers(p == 2 ? 0 : 1), w, p == 0 ? 40 : -40, 30));
        s.push_back(placed(caption(QStringLiteral("Next song"), p == 2 ? 0.8 : 0), w, 0, 82));
        break;
    }
    case C::swipeUp:
        s.push_back(placed(notch(p == 2 ? n : QSizeF(170, 70), {}), w, 0, 0));
        s.push_back(placed(fingers(p == 2 ? 0 : 1), w, 0, p == 0 ? 92 : 30));
        break;
    case C::swipeDown: {
        const bool back = p == 2;
        const QSizeF size = back ? QSizeF(120, 20) : n;
        // Moon and art tile are both present in each phase with opposite opacities, so they
        // cross-fade.
        L moon = centred(L::glyph(QStringLiteral("moon.fill"), 8, white(0.6)), size);
        moon.opacity = back ? 0 : 1;
        s.push_back(placed(notch(size, {std::move(moon).named(QStringLiteral("moon")), artTile(orange, size.height(), back ? 1 : 0)}), w, 0, 0));
        s.push_back(placed(fingers(back ? 0 : 1), w, 0, p == 0 ? 26 : 84));
        s.push_back(placed(caption(QStringLiteral("Back"), back ? 0.8 : 0), w, 0, 82));
        break;
    }
    // The last two phases look alike, which holds the pulled-out pill in view before the loop
    // returns.
    case C::dragOut:
        s.push_back(placed(notch({110, 18}, {}), w, 0, 0));
        s.push_back(placed(demoPill(QStringLiteral("music.note"), orange, QStringLiteral("Now playing"), p == 0 ? 0.5 : 1,
                                    p == 0 ? 0 : 1),
                           w, p == 0 ? 0 : 50, p == 0 ? 2 : 60));
        s.push_back(placed(pointer(1, 1), w, p == 0 ? 10 : 60, p == 0 ? 10 : 70));
        break;
    case C::dropFiles: {
        // The glow belongs to the middle phase alone, while the file is over the notch; afterwards
        // the file shrinks to 0.3 and fades.
        s.push_back(placed(notch(p == 1 ? QSizeF(120, 26) : n, {}, p == 1 ? std::optional<QColor>(teal) : std::nullopt), w, 0, 0));
        L doc = L::glyph(QStringLiteral("doc.fill"), 20, Qt::white);
        doc.scale = p == 2 ? 0.3 : 1;
        doc.opacity = p == 2 ? 0 : 1;
        s.push_back(placed(std::move(doc).named(QStringLiteral("file")), w, p == 0 ? 60 : 0, p == 0 ? 80 : 4));
        break;
    }
    case C::timer: {
        L track = L::circle(QRectF(7, 4, 12, 12), Qt::transparent).withBorder(white(0.2), 2);
        // Ring and track share a frame and a stroke width, so the arc runs exactly over the track.
        // Its level goes from 0.05 to 1, and blending the level is what fills it.
        L ring = L::group(QRectF(7, 4, 12, 12));
        ring.kind = L::Kind::arc;
        ring.border = amber;
        ring.borderWidth = 2;
        ring.level = p == 1 ? 1.0 : 0.05;
        s.push_back(placed(notch({120, 20}, {std::move(track), std::move(ring).named(QStringLiteral("ring"))}), w, 0, 0));
        L text = caption(p == 1 ? QStringLiteral("Done!") : QStringLiteral("Counting down…"), 1);
        text.color = white(0.8);
        s.push_back(placed(std::move(text), w, 0, 40));
        break;
    }
    case C::allSet: {
        s.push_back(placed(notch(n, {}), w, 0, 0));
        L check = L::glyph(QStringLiteral("checkmark.circle.fill"), 34, green);
        check.scale = p == 1 ? 1 : 0.6;
        check.opacity = p == 1 ? 1 : 0.4;
        s.push_back(placed(std::move(check).named(QStringLiteral("check")), w, 0, 40));
        break;
    }
    case C::pill: {
        s.push_back(placed(notch(n, {}), w, 0, 0));
        // Phases 1 and 2 look alike and hold the pill out. In phase 3 it has shrunk back but is
        // still opaque, and it fades on the way to phase 0.
        const bool out = p == 1 || p == 2;
        s.push_back(placed(demoPill(kind.symbol, kind.tint, kind.title, out ? 1 : 0.4, p == 0 ? 0 : 1), w, 0, out ? 26 : 2));
        break;
    }
    case C::tease: {
        s.push_back(placed(notch(n, {}), w, 0, 0));
        // Three phases per sample: hidden, shown, held. Phase 7 is sample 2 in its shown state,
        // and the remainder keeps larger phases within the list.
        const Sample& sample = teaseSamples()[std::size_t(p / 3) % teaseSamples().size()];
        const bool shown = p % 3 != 0;
        s.push_back(placed(demoPill(sample.symbol, sample.tint, sample.title, shown ? 1 : 0.4, shown ? 1 : 0), w, 0,
                           shown ? 30 : 2));
        break;
    }
    }
    return s;
}

// A spring counts as finished once its swing has shrunk below a thousandth of the distance.
double settleTime(const SpringParameters& spring)
{
    // The swing decays as e to the power of -zeta * omega * t, and solving that for a thousandth
    // gives the logarithm below. A response time of 0.5 with a damping ratio of 0.8 settles after
    // about 0.69 seconds. The lower clamp avoids a division by zero for an undamped spring.
    const double omega = 2 * M_PI / spring.responseTime();
    const double zeta = std::clamp(spring.dampingRatio(), 0.05, 1.0);
    return std::log(1000.0) / (zeta * omega);
}

double lerp(double a, double b, double p) { return a + (b - a) * p; }
QPointF lerp(QPointF a, QPointF b, double p) { return a + (b - a) * p; }

} // namespace

// Matches case-sensitively and gives nothing for an unknown name. The pill case has no entry,
// because it also needs a symbol, a tint and a title that a name can't supply.
std::optional<Kind> Kind::named(const QString& name)
{
    static const std::pair<const char*, Case> names[] = {
        {"click", Case::click},     {"swipeSideways", Case::swipeSideways}, {"swipeUp", Case::swipeUp},
        {"swipeDown", Case::swipeDown}, {"dragOut", Case::dragOut},       {"dropFiles", Case::dropFiles},
        {"timer", Case::timer},     {"allSet", Case::allSet},               {"tease", Case::tease},
    };
    for (const auto& [n, c] : names)
        if (name == QLatin1String(n))
            return of(c);
    return std::nullopt;
}

const std::vector<Sample>& teaseSamples()
{
    static const std::vector<Sample> samples{
        {QStringLiteral("music.note"), orange, QStringLiteral("Now playing")},
        {QStringLiteral("phone.fill"), green, QStringLiteral("Mum is calling")},
        {QStringLiteral("message.fill"), green, QStringLiteral("Free later?")},
        {QStringLiteral("timer"), amber, QStringLiteral("Timer done")},
        {QStringLiteral("camera.viewfinder"), blue, QStringLiteral("Screenshot")},
        {QStringLiteral("bell.fill"), red, QStringLiteral("New notification")},
    };
    return samples;
}

// Must agree with the phases that stage and entering tell apart. The teaser follows its list: six
// samples make 18 phases, so a further sample lengthens its loop by three.
int phaseCount(const Kind& kind)
{
    switch (kind.which) {
    case C::click:
    case C::pill: return 4;
    case C::timer:
    case C::allSet: return 2;
    case C::tease: return 3 * int(teaseSamples().size());
    default: return 3;
    }
}

// For click and swipeDown this is the phase with the notch opened or the art back in place. Phase
// 1 exists for all others, since no demo has fewer than two.
int stillPhase(const Kind& kind)
{
    switch (kind.which) {
    case C::click:
    case C::swipeDown: return 2;
    default: return 1;
    }
}

// Describes the way into phase `p`, not out of it, so the entry for phase 0 plays at the end of
// the loop. All times are divided by `speed`: a speed of 2 would turn 0.9 seconds into 0.45.
Animation entering(const Kind& kind, int p)
{
    const auto spring = [](double response, double fraction) {
        return Animation::springWith(SpringParameters::response(response / speed, fraction));
    };
    const auto eio = [](double d) { return Animation::easeInOut(d / speed); };
    switch (kind.which) {
    case C::click: return p == 2 ? spring(0.5, 0.8) : eio(0.7);
    case C::swipeSideways: return eio(p == 1 ? 0.6 : 0.9);
    case C::swipeUp: return p == 2 ? spring(0.4, 0.85) : eio(0.8);
    case C::swipeDown: return p == 2 ? spring(0.45, 0.85) : eio(0.8);
    case C::dragOut: return eio(1.0);
    case C::dropFiles: return eio(p == 1 ? 0.9 : 0.6);
    case C::timer: return p == 1 ? Animation::linear(2.4 / speed) : Animation::easeOut(0.3 / speed);
    case C::allSet: return spring(0.6, 0.6);
    case C::pill:
        switch (p) {
        case 1: return spring(0.42, 0.68);
        case 3: return spring(0.34, 0.92);
        default: return Animation::linear(1.1 / speed);
        }
    case C::tease:
        switch (p % 3) {
        case 1: return spring(0.42, 0.68);
        case 2: return Animation::linear(0.9 / speed);
        default: return spring(0.32, 0.92);
        }
    }
    return eio(1.0);
}

// A spring has no set length, so its settling time stands in; the other curves carry their own
// duration.
double enteringDuration(const Kind& kind, int p)
{
    const Animation a = entering(kind, p);
    return a.kind == Animation::Kind::spring ? settleTime(a.spring) : a.duration;
}

double loopDuration(const Kind& kind)
{
    double total = 0;
    for (int p = 0; p < phaseCount(kind); ++p)
        total += enteringDuration(kind, p);
    return total;
}

// Builds one phase at rest. The card clips its children, so whatever moves past its rounded edge
// is cut off.
ShowcaseLayer phase(const Kind& kind, int p, QSizeF size, QSizeF notchSize)
{
    const QRectF bounds(QPointF(0, 0), size);
    L card = L::rect(bounds, 16, white(0.06)).withBorder(white(0.10), 0.6);
    card.clip = true;
    card.children = stage(kind, p, size.width(), notchSize);
    return std::move(card).named(QStringLiteral("demo"));
}

Moment momentAt(const Kind& kind, double elapsed)
{
    const int count = phaseCount(kind);
    const double loop = loopDuration(kind);
    // Negative and non-finite times count as the start, and later ones wrap around.
    double e = loop > 0 && std::isfinite(elapsed) ? std::fmod(std::max(0.0, elapsed), loop) : 0;
    // The loop starts at the first phase and at once enters the second; the first comes last.
    for (int i = 1; i <= count; ++i) {
        // With three phases the targets are 1, 2, 0 and the origins 0, 1, 2. Take swipeSideways at
        // speed 1, with steps of 0.6, 0.9 and 0.9: at 3.4 seconds the loop of 2.4 leaves 1.0, the
        // first step uses up 0.6, and the result runs from 1 to 2 at 0.4 / 0.9 of its curve.
        const int to = i % count;
        const double d = enteringDuration(kind, to);
        // The last step is accepted whatever remains, so rounding in the subtractions can't run
        // past the end.
        if (e < d || i == count) {
            const Animation a = entering(kind, to);
            const double t = std::clamp(e, 0.0, d);
            double progress = 1;
            // A spring is cut to exactly 1 at its settling time, so the next step starts without a
            // jump. Before that its value can pass 1, which callers must expect.
            if (a.kind == Animation::Kind::spring)
                progress = t >= d ? 1 : stepSpring(a.spring, {}, 1, t).value;
            else if (d > 0)
                progress = curveProgress(a.kind, t / d);
            return {i - 1, to, progress};
        }
        e -= d;
    }
    return {0, 0, 1};
}

ShowcaseLayer frame(const Kind& kind, double elapsed, QSizeF size, QSizeF notchSize)
{
    const Moment m = momentAt(kind, elapsed);
    return mix(phase(kind, m.from, size, notchSize), phase(kind, m.to, size, notchSize), m.progress);
}

ShowcaseLayer mix(const ShowcaseLayer& a, const ShowcaseLayer& b, double p)
{
    // Trees that differ in kind, name or number of children can't be paired, so the target is
    // shown at once. The check is repeated at each level, and one mismatch affects only its own
    // subtree.
    if (a.kind != b.kind || a.children.size() != b.children.size() || a.name != b.name)
        return b;
    // Starting from the target means that only the frame, offset, scale, opacity and level are
    // blended. Text, colours, shadows and the rest switch at the start of the step.
    ShowcaseLayer l = b;
    p = finiteOrZero(p);
    // Progress is not clamped, so a spring may overshoot: from 120 to 170 at 1.1 gives a width of
    // 175. On a shrinking frame the same overshoot could go below zero, and the painter drops
    // layers of negative size, hence the lower bound.
    l.frame = QRectF(lerp(a.frame.topLeft(), b.frame.topLeft(), p),
                     QSizeF(std::max(0.0, lerp(a.frame.width(), b.frame.width(), p)),
                            std::max(0.0, lerp(a.frame.height(), b.frame.height(), p))));
    l.offset = lerp(a.offset, b.offset, p);
    l.scale = lerp(a.scale, b.scale, p);
    l.opacity = lerp(a.opacity, b.opacity, p);
    l.level = lerp(a.level, b.level, p);
    for (std::size_t i = 0; i < l.children.size(); ++i)
        l.children[i] = mix(a.children[i], b.children[i], p);
    return l;
}

} // namespace vesk::GestureDemo
