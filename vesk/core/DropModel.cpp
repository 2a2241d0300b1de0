/*
 * Spells a drop phase as its enumerator's name.
 */
#include "vesk/core/DropModel.h"

namespace vesk {

QString toString(DropModel::Phase phase)
{
    switch (phase) {
    case DropModel::Phase::none: return QStringLiteral("none");
    case DropModel::Phase::approach: return QStringLiteral("approach");
    case DropModel::Phase::zones: return QStringLiteral("zones");
    }
    // Reached only by a value matching no enumerator; gives a null string.
    return {};
}

} // namespace vesk
