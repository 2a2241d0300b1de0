/*
 * Reads the pill's variant, whose held alternative decides which accessor gives a payload and
 * which prefix the identity gets.
 */
#include "vesk/core/IslandPill.h"

namespace vesk {

const PillPresentation* IslandPill::legacyPill() const
{
    const auto* legacy = std::get_if<Legacy>(&m_value);
    return legacy ? &legacy->pill : nullptr;
}

bool IslandPill::returning() const
{
    const auto* legacy = std::get_if<Legacy>(&m_value);
    return legacy && legacy->returning;
}

QString IslandPill::identity() const
{
    if (const Activity* a = activity())
        return QStringLiteral("activity-") + a->id;
    // Not an activity, so the variant holds an engine pill and legacyPill() is not null here.
    return QStringLiteral("legacy-") + legacyPill()->id.toString(QUuid::WithoutBraces).toUpper();
}

QString toString(IslandPill::Kind kind)
{
    switch (kind) {
    case IslandPill::Kind::activity: return QStringLiteral("activity");
    case IslandPill::Kind::legacy: return QStringLiteral("legacy");
    }
    return {};
}

} // namespace vesk
