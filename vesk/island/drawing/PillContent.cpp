/*
 * Translates the enumerations of the pill content into plain values: celebrations and lead cases
 * into text names, tints into colours. Each function is a switch without a default case, so
 * compilers can point out an enumerator that was added without an entry, and a return after the
 * switch covers values outside the enumeration.
 */
#include "vesk/island/drawing/PillContent.h"

#include "vesk/island/drawing/VeskStyle.h"

namespace vesk {

// The names repeat the enumerators letter for letter, including the inner capitals of `newYear`; a
// renamed enumerator needs its string changed by hand.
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
    // A null string, which also counts as empty, marks a value that is not a known kind.
    return {};
}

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
    // An unknown tint looks the same as the neutral one, so the caller gets a valid, drawable
    // colour in either case.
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
