/*
 * Turns the small enums of a pill's content into strings and colours. Celebration kinds and lead
 * cases become strings spelled exactly like their enumerators, and a tint becomes a QColor, taken
 * from the Palette accessors unless it is neutral. Nothing here keeps state beyond the palette's
 * function-local constants, so the calls may come in any order.
 */
#include "vesk/island/PillContent.h"

namespace vesk {

QString Celebration::toString(Kind kind)
{
    switch (kind) {
    case Kind::birthday: return QStringLiteral("birthday");
    case Kind::diwali: return QStringLiteral("diwali");
    case Kind::eid: return QStringLiteral("eid");
    case Kind::christmas: return QStringLiteral("christmas");
    case Kind::newYear: return QStringLiteral("newYear");
    case Kind::holi: return QStringLiteral("holi");
    case Kind::love: return QStringLiteral("love");
    case Kind::petals: return QStringLiteral("petals");
    case Kind::autumn: return QStringLiteral("autumn");
    case Kind::hanukkah: return QStringLiteral("hanukkah");
    case Kind::lunarNewYear: return QStringLiteral("lunarNewYear");
    case Kind::confetti: return QStringLiteral("confetti");
    }
    // Reached only by a value outside the enum, such as one cast from an integer; the result is a
    // null string. The switch has no default, so a compiler that checks enum switches can point
    // out a kind without a case.
    return {};
}

namespace Palette {
// Each colour is made on first use and shared.
const QColor& green() { static const QColor c(48, 209, 88); return c; }
const QColor& red() { static const QColor c(255, 69, 58); return c; }
const QColor& amber() { static const QColor c(255, 214, 10); return c; }
const QColor& orange() { static const QColor c(255, 159, 10); return c; }
const QColor& indigo() { static const QColor c(94, 92, 230); return c; }
const QColor& blue() { static const QColor c(10, 132, 255); return c; }
const QColor& mint() { static const QColor c(127, 214, 200); return c; }
} // namespace Palette

// Returns a copy, so a caller can change the alpha, say, without touching the shared palette
// colour.
QColor color(Tint tint)
{
    switch (tint) {
    case Tint::neutral: return QColor(Qt::white);
    case Tint::green: return Palette::green();
    case Tint::red: return Palette::red();
    case Tint::amber: return Palette::amber();
    case Tint::orange: return Palette::orange();
    case Tint::indigo: return Palette::indigo();
    case Tint::blue: return Palette::blue();
    }
    // An out-of-range tint falls back to white, the same as neutral.
    return QColor(Qt::white);
}

QString toString(PillContent::Lead::Case c)
{
    switch (c) {
    case PillContent::Lead::Case::thumbnail: return QStringLiteral("thumbnail");
    case PillContent::Lead::Case::symbol: return QStringLiteral("symbol");
    case PillContent::Lead::Case::art: return QStringLiteral("art");
    case PillContent::Lead::Case::appIcon: return QStringLiteral("appIcon");
    case PillContent::Lead::Case::battery: return QStringLiteral("battery");
    case PillContent::Lead::Case::logo: return QStringLiteral("logo");
    }
    return {};
}

} // namespace vesk
