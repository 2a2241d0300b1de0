/*
 * Matches a message against the phrases and emoji of festive occasions, and computes the moving
 * particles drawn for the one found. detect answers from a small per-thread memory or scans the
 * text with detectIn, where the order of the tests decides. For drawing, frame works out one
 * intensity from time and strength and hands it to scene, whose helpers append items to a shared
 * list through Canvas. The helpers derive places, speeds and phases from a particle's index with
 * hash. In a looping scene, falling and rising particles have their time wrapped into a cycle, so
 * they return without any stored state.
 */
#include "vesk/notifications/Celebration.h"

#include "vesk/notifications/NotificationText.h"

#include "vesk/core/Preferences.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vesk::Celebration {

namespace {

using Shape = DrawItem::Shape;

// Callers index this with a particle number modulo 5, so that number must not be negative.
const std::array<QColor, 5>& palette()
{
    static const std::array<QColor, 5> colours{QColor(0xFF6B8B), QColor(0xFFD166), QColor(0x6BCBFF), QColor(0x9B8CFF),
                                                QColor(0x5EE6A8)};
    return colours;
}

// Our scene glyphs of the occasions that have one of their own.
const QString kBirthdayGlyph = QStringLiteral("\U0001F382");
const QString kDiwaliGlyph = QStringLiteral("\U0001FA94");
const QString kEidGlyph = QStringLiteral("\U0001F319");
const QString kLoveGlyph = QStringLiteral("\U0001F496");
const QString kHanukkahGlyph = QStringLiteral("\U0001F54E");
const QString kLunarGlyph = QStringLiteral("\U0001F3EE");

// Opacity stays at DrawItem's default of 0, so a caller that doesn't set it adds an item nobody
// can see.
DrawItem make(Shape shape, QPointF center, QSizeF size = {})
{
    DrawItem item;
    item.shape = shape;
    item.center = center;
    item.size = size;
    return item;
}

// Brings a value into the range from 0 up to the period, negative values too. fmod keeps the sign
// of its first argument, so wrap(-1, 3) goes from -1 to 2 and the outer fmod leaves 2. The period
// must be above zero.
double wrap(double value, double period) { return std::fmod(std::fmod(value, period) + period, period); }

// What the helpers share for one frame. scene fills it by position, so the order of the fields
// matters, and `out` refers to scene's local list, so a Canvas must not outlive that call.
struct Canvas {
    double t, w, h, a;
    bool loops;
    std::vector<DrawItem>& out;
};

void confettiPiece(Canvas& c, int i)
{
    // Particles lie 127 apart in seed and each property adds its own offset, which keeps a piece's
    // speed, delay and place unrelated yet the same in every frame.
    const double b = 127.0 * i;
    const double v = 45 + 35 * hash(b + 1244);
    const double p = hash(b + 311);
    double g;
    if (c.loops) {
        // One cycle is the whole fall from -10 to h + 10: with h 30 and v 50 it lasts 1 s. `p`
        // places each piece elsewhere in its cycle. The 0.3 s floor keeps the period positive on a
        // tiny canvas.
        const double period = std::max((c.h + 20) / v, 0.3);
        g = wrap(p * period + c.t, period);
    } else {
        // A one-shot piece waits up to 1.2 s and falls once; until then `g` is not positive and
        // nothing is drawn.
        g = c.t - 1.2 * p;
    }
    if (g <= 0)
        return;
    const double y = v * g - 10;
    if (y >= c.h + 10)
        return;
    const double x = hash(b + 622) * c.w + 10 * std::sin((1.5 + 2 * hash(b + 933)) * g);
    DrawItem item = make(Shape::roundedRect, {x, y}, {3 + 3 * hash(b + 1866), 6 + 4 * hash(b + 2177)});
    item.rotation = (2 + 4 * hash(b + 1555)) * g;
    item.cornerRadius = 1;
    item.color = palette()[std::size_t(i % 5)];
    item.opacity = c.a;
    c.out.push_back(item);
}

// Sparks wrap their time in one-shot scenes as well, so some are already halfway up at t 0. They
// climb from 0.95 to 0.25 of the height and fade to nothing on the way, which hides the jump back
// to the start.
void spark(Canvas& c, int i, const QColor& colour)
{
    const double b = 127.0 * i;
    const double period = 1.6 + hash(b + 311);
    const double age = wrap(hash(b + 622) * period + c.t, period);
    const double u = age / period;
    const double d = 2 + 2 * hash(b + 1244);
    DrawItem item = make(Shape::circle, {hash(b + 933) * c.w + 4 * std::sin(i + 6 * u), c.h * (0.95 - 0.7 * u)}, {d, d});
    item.color = colour;
    item.opacity = (1 - u) * c.a;
    c.out.push_back(item);
}

void glyph(Canvas& c, const QString& text, QPointF at, double pointSize, const QColor& colour, double opacity)
{
    DrawItem item = make(Shape::glyph, at);
    item.glyph = text;
    item.pointSize = pointSize;
    item.color = colour;
    item.opacity = opacity;
    c.out.push_back(item);
}

// Glyph `k` of `n` climbs at `r` units a second from 14 below the canvas to 20 above it, hence the
// 34 in the cycle.
void risingGlyph(Canvas& c, int k, int n, double r, const QString& text, double pointSize, const QColor& colour)
{
    const double cycle = std::max((34 + c.h) / r, 0.3);
    // Looping glyphs are spread evenly over the cycle: three of them start at 1/6, 1/2 and 5/6 of
    // it. One-shot glyphs leave one after another, at 0.2, 0.6 and 1.0 s.
    const double q = c.loops ? wrap((k + 0.5) / n * cycle + c.t, cycle) : c.t - (0.4 * k + 0.2);
    if (q <= 0)
        return;
    const double y = c.h + 14 - r * q;
    if (y <= -20)
        return;
    // Each glyph keeps to its own column, 0.3 to 0.7 of the way across it, plus a sway of 6 either
    // way. `k` must stay below `n` or the column lies outside the canvas.
    const double x = (0.4 * hash(127.0 * k + 622) + k + 0.3) / n * c.w + 6 * std::sin(1.4 * q + k);
    glyph(c, text, {x, y}, pointSize, colour, std::min(c.a, 1.0));
}

// `z` is the base point size, varied by 0.8 to 1.2, and `s` the base speed, varied by 0.8 to 1.3.
// The fall runs from -8 to h + 10, so the looping period covers h + 18.
void fallingGlyph(Canvas& c, int i, int n, double z, double s, const QString& text, const QColor& colour)
{
    const double base = 1555 + 127.0 * i;
    const double v = s * (0.8 + 0.5 * hash(base - 311));
    const double p = hash(base - 1244);
    double o;
    if (c.loops) {
        const double period = std::max((c.h + 18) / v, 0.3);
        o = wrap(p * period + c.t, period);
    } else {
        o = c.t - 1.5 * p;
    }
    if (o <= 0)
        return;
    const double y = v * o - 8;
    if (y >= c.h + 10)
        return;
    const double x = (hash(base - 933) + i) / n * c.w + 12 * std::sin((hash(base - 622) + 1) * o);
    glyph(c, text, {x, y}, z * (0.8 + 0.4 * hash(base)), colour, std::min(c.a, 1.0));
}

// The offsets are added to seed `j` in the order x, y, blink rate, blink phase, size. The glyph
// stays where it is; only its opacity swings between 0 and the scene's intensity, at 2 to 4
// radians a second.
void twinklingGlyph(Canvas& c, double j, const std::array<double, 5>& offsets, const QString& text, const QColor& colour)
{
    const double opacity =
        std::min(c.a * (0.5 + 0.5 * std::sin(6 * hash(j + offsets[3]) + (2 + 2 * hash(j + offsets[2])) * c.t)), 1.0);
    glyph(c, text, {hash(j + offsets[0]) * c.w, 0.85 * hash(j + offsets[1]) * c.h}, 7 + 5 * hash(j + offsets[4]), colour, opacity);
}

void firework(Canvas& c, int k)
{
    // Bursts start at 0.2, 1.3 and 2.4 s and last 1.6 s, so the third ends at 4.0 s, before a
    // one-shot overlay does.
    double e = c.t - (1.1 * k + 0.2);
    // Three bursts 1.1 s apart make the 3.3 s cycle. Adding it first keeps `e` from going negative
    // at the start: burst 2 at t 0 goes from -2.4 to 0.9.
    if (c.loops)
        e = std::fmod(e + 3.3, 3.3);
    if (e <= 0 || e >= 1.6)
        return;
    const QPointF centre((0.3 * k + 0.2) * c.w, (0.3 + 0.15 * hash(127.0 * k + 311)) * c.h);
    for (int l = 0; l < 12; ++l) {
        const double angle = l / 12.0 * 2 * std::numbers::pi;
        // The dots spread in a ring at 30 units a second, and the growing 8e² term makes them sag
        // like falling embers.
        DrawItem dot = make(Shape::circle, centre + QPointF(30 * e * std::cos(angle), 30 * e * std::sin(angle) + 8 * e * e), {3, 3});
        dot.color = palette()[std::size_t((2 * k) % 5)];
        dot.opacity = c.a * std::max(1 - e / 1.6, 0.0);
        c.out.push_back(dot);
    }
}

void colourCloud(Canvas& c, int i)
{
    static const std::array<QColor, 5> colours{QColor(0xFF4F9A), QColor(0xFFC400), QColor(0x00C2FF), QColor(0x7CFF6B),
                                               QColor(0xB86BFF)};
    const double seed = hash(127.0 * i + 311);
    // A cloud lives 3 s and grows from 18 to 72 across. Its opacity reaches 0 at the end of that
    // time, so the looping restart doesn't show.
    const double g = c.loops ? wrap(3 * seed + c.t, 3) : c.t - 1.5 * seed;
    if (g <= 0)
        return;
    const double d = 18 + 18 * g;
    DrawItem cloud = make(Shape::circle, {hash(127.0 * i + 622) * c.w + 6 * g, hash(127.0 * i + 933) * c.h}, {d, d});
    cloud.blur = 8;
    cloud.color = colours[std::size_t(i % 5)];
    cloud.opacity = 0.8 * c.a * std::max(1 - g / 3, 0.0);
    c.out.push_back(cloud);
}

// Compares case-sensitively, so the phrases must be lower case to match the lowered text.
bool containsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](const char* p) { return text.contains(QString::fromUtf8(p)); });
}

} // namespace

// The result is below 1. Changing either constant rearranges every scene.
double hash(double seed)
{
    const double x = std::sin(seed * 12.9898) * 43758.5453;
    return x - std::floor(x);
}

namespace {
// The first test that matches wins, so specific occasions come before general ones: "Happy new
// year 🎉" gives newYear, not confetti.
std::optional<Kind> detectIn(const QString& text)
{
    const QString lower = text.toLower();
    // Short names such as "eid" and "holi" are looked up as words, because a plain search would
    // find "holi" in "holiday".
    const QSet<QString> words = wordsOf(lower, false);
    if (containsAny(lower, {"birthday", "bday", "hbd", "🎂", "🎈"}))
        return Kind::birthday;
    if (containsAny(lower, {"diwali", "deepavali", "dipawali", "🪔"}))
        return Kind::diwali;
    if (words.contains(QStringLiteral("eid")) || containsAny(lower, {"ramadan", "ramzan", "mubarak", "🌙", "☪"}))
        return Kind::eid;
    if (containsAny(lower, {"christmas", "xmas", "🎄", "🎅", "☃"}))
        return Kind::christmas;
    // Must precede the plain "new year" test, which these longer phrases also contain.
    if (containsAny(lower, {"lunar new year", "chinese new year", "gong xi", "kung hei", "🧧", "🏮"}))
        return Kind::lunarNewYear;
    if (containsAny(lower, {"new year", "🎆", "🎇"}))
        return Kind::newYear;
    if (words.contains(QStringLiteral("holi")))
        return Kind::holi;
    // The heart is matched together with its emoji variation selector; a bare U+2764 doesn't
    // count.
    if (containsAny(lower, {"anniversary", "valentine", "love you", "\u2764\uFE0F", "💕", "💖", "😍"}))
        return Kind::love;
    if (containsAny(lower, {"pongal", "onam", "ugadi", "sankranti", "vishu", "baisakhi", "vaisakhi", "ganesh chaturthi",
                            "navratri", "durga puja", "dussehra", "raksha bandhan", "rakhi", "easter", "🌼", "🌸"}))
        return Kind::petals;
    if (containsAny(lower, {"thanksgiving", "🍂", "🍁"}))
        return Kind::autumn;
    if (containsAny(lower, {"hanukkah", "chanukah", "🕎"}))
        return Kind::hanukkah;
    if (containsAny(lower, {"congrat", "cheers to", "well done", "proud of you", "🎉", "🥳", "🎊"}))
        return Kind::confetti;
    return std::nullopt;
}
} // namespace

std::optional<Kind> detect(const QString& text)
{
    // Asked before the remembered answers, so switching the preference off takes effect even for a
    // text already seen.
    if (!boolPreference(QStringLiteral("messages.celebrations"), true))
        return std::nullopt;
    // The island asks about the same few texts on every change it shows, and a text runs to
    // thousands of characters: the last answers are kept (comparing a text costs far less than
    // reading its words; the one it was read from compares at once).
    struct Answer {
        QString text;
        std::optional<Kind> kind;
    };
    thread_local std::array<Answer, 4> recent;
    thread_local std::size_t next = 0;
    // Unused slots hold a null text, which Qt treats as equal to an empty one; the null check
    // stops them from answering.
    for (const Answer& a : recent)
        if (a.text.size() == text.size() && a.text == text && !a.text.isNull())
            return a.kind;
    const std::optional<Kind> kind = detectIn(text);
    // Overwrites the slot filled longest ago, and "no occasion" is remembered like any other
    // answer. A hit doesn't renew a slot.
    recent[next] = {text, kind};
    next = (next + 1) % recent.size();
    return kind;
}

QColor tint(Kind kind)
{
    switch (kind) {
    case Kind::birthday: return QColor(0xFF6B8B);
    case Kind::diwali: return QColor(0xFFA726);
    case Kind::eid: return QColor(0x2BB39A);
    case Kind::christmas: return QColor(0xE53935);
    case Kind::newYear: return QColor(0x6C63FF);
    case Kind::holi: return QColor(0xE040FB);
    case Kind::love: return QColor(0xFF4F7B);
    case Kind::petals: return QColor(0xFFB300);
    case Kind::autumn: return QColor(0xD2691E);
    case Kind::hanukkah: return QColor(0x4A90E2);
    case Kind::lunarNewYear: return QColor(0xD32F2F);
    case Kind::confetti: return QColor(0x9B8CFF);
    }
    return QColor(0x9B8CFF);
}

// `a` scales every opacity. Some glyphs are boosted above it and capped at 1.
std::vector<DrawItem> scene(Kind kind, double t, double width, double height, double a, bool loops)
{
    std::vector<DrawItem> items;
    Canvas c{t, width, height, a, loops, items};
    const QColor white(Qt::white);
    switch (kind) {
    case Kind::birthday:
        for (int i = 0; i < 12; ++i)
            confettiPiece(c, i);
        for (int k = 0; k < 3; ++k)
            risingGlyph(c, k, 3, 60, kBirthdayGlyph, 16, white);
        break;
    case Kind::confetti:
        for (int i = 0; i < 16; ++i)
            confettiPiece(c, i);
        break;
    case Kind::diwali:
        for (int g = 0; g < 3; ++g) {
            const double x = (g + 0.5) / 3 * width;
            // The glow is centred 4 above its lamp and added before it. Its opacity swings between
            // 0.10 and 0.60 of `a`, one radian apart from lamp to lamp.
            DrawItem glow = make(Shape::ellipse, {x, 0.62 * height - 18 + 14}, {32, 28});
            glow.color = QColor(0xFFB347);
            glow.opacity = a * (0.35 + 0.25 * std::sin(3 * t + g));
            items.push_back(glow);
            glyph(c, kDiwaliGlyph, {x, 0.62 * height}, 15, white, std::min(1.2 * a, 1.0));
        }
        for (int k = 0; k < 16; ++k)
            spark(c, k, k % 2 == 0 ? QColor(0xFFC857) : QColor(0xFF8C42));
        break;
    case Kind::eid:
        glyph(c, kEidGlyph, {0.82 * width, 0.22 * height}, 20, white, std::min(1.1 * a, 1.0));
        for (int j = 0; j < 12; ++j)
            twinklingGlyph(c, 311 + 127.0 * j, {0, 311, 622, 933, 1244}, QStringLiteral("\u2726"), QColor(0xFFE29A));
        break;
    case Kind::christmas:
        // The loop bound and `n` must agree, since `n` divides the width into columns. U+FE0E asks
        // for the snowflake's text form rather than its emoji.
        for (int i = 0; i < 18; ++i)
            fallingGlyph(c, i, 18, 9, 26, QStringLiteral("\u2744\uFE0E"), white);
        break;
    case Kind::newYear:
        for (int k = 0; k < 3; ++k)
            firework(c, k);
        break;
    case Kind::holi:
        for (int i = 0; i < 6; ++i)
            colourCloud(c, i);
        break;
    case Kind::love:
        for (int k = 0; k < 7; ++k)
            risingGlyph(c, k, 7, 40, kLoveGlyph, 12, QColor(0xFF5C8A));
        break;
    case Kind::petals:
        for (int i = 0; i < 12; ++i)
            fallingGlyph(c, i, 12, 11, 34, QStringLiteral("\u2740"), i % 2 == 0 ? QColor(0xFFB300) : QColor(0xFF7043));
        break;
    case Kind::autumn:
        for (int i = 0; i < 10; ++i)
            fallingGlyph(c, i, 10, 11, 32, QStringLiteral("\U0001F342"), white);
        break;
    case Kind::hanukkah:
        // These seeds and offsets add up to the same sums as in the eid scene, so both scenes
        // share one layout.
        for (int i = 0; i < 12; ++i)
            twinklingGlyph(c, 1555 + 127.0 * i, {-1244, -933, -622, -311, 0}, kHanukkahGlyph,
                           i % 2 == 0 ? QColor(0x8EC5FF) : QColor(0xE6EEF7));
        break;
    case Kind::lunarNewYear:
        for (int k = 0; k < 3; ++k)
            risingGlyph(c, k, 3, 45, kLunarGlyph, 15, white);
        for (int k = 0; k < 10; ++k)
            spark(c, k, QColor(0xFFD166));
        break;
    }
    return items;
}

double intensity(double t, double strength, bool loops)
{
    // At strength 1 the peak is 0.78; halfway through the ramp (0.15 s) or the one-shot fade (3.7
    // s) it is 0.39.
    const double fade = loops ? 1.0 : std::clamp(oneShotSeconds - t, 0.0, 1.0);
    return fade * strength * 0.78 * std::clamp(t / 0.3, 0.0, 1.0);
}

std::optional<Frame> frame(Kind kind, double t, double width, double height, double strength, bool loops)
{
    if (!loops && t >= oneShotSeconds)
        return std::nullopt;
    Frame f;
    f.capsule = loops;
    f.intensity = intensity(t, strength, loops);
    // Needs the intensity set just above, so that the items and the frame report the same value.
    f.items = scene(kind, t, width, height, f.intensity, loops);
    return f;
}

} // namespace vesk::Celebration
