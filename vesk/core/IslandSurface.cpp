/*
 * Reads the variant behind an island surface. Each accessor answers for its own cases and gives
 * null or nothing for the rest, so a caller can probe a surface without checking its kind first.
 * The pointers lead into the surface itself and hold only until it is assigned or destroyed.
 * identity() is coarser than equality: a detail card that goes from level 1 to 2, or a home
 * surface that switches tab, keeps its identity.
 */
#include "vesk/core/IslandSurface.h"

#include <QStringList>

namespace vesk {

bool isSettled(const Activity& a)
{
    using C = ActivityState::Case;
    // The re-announcing flag wins over the state, so an activity in any other state still counts
    // as settled while it is set.
    return a.reannouncing || a.state.is(C::active) || a.state.is(C::completed) || a.state.is(C::missed);
}

const HUDPresentation* IslandSurface::hudPresentation() const
{
    const auto* hud = std::get_if<Hud>(&m_value);
    return hud ? &hud->hud : nullptr;
}

const Activity* IslandSurface::activity() const
{
    if (const auto* compact = std::get_if<Compact>(&m_value))
        return &compact->activity;
    if (const auto* detail = std::get_if<Detail>(&m_value))
        return &detail->activity;
    return nullptr;
}

const WingsContent* IslandSurface::wingsContent() const
{
    const auto* wings = std::get_if<Wings>(&m_value);
    return wings ? &wings->content : nullptr;
}

std::optional<int> IslandSurface::detailLevel() const
{
    const auto* detail = std::get_if<Detail>(&m_value);
    return detail ? std::optional<int>(detail->level) : std::nullopt;
}

std::optional<HomeTab> IslandSurface::homeTab() const
{
    const auto* home = std::get_if<Home>(&m_value);
    return home ? std::optional<HomeTab>(home->tab) : std::nullopt;
}

QString IslandSurface::identity() const
{
    // The kind is the variant's index, so std::get below cannot throw as long as Kind and Value
    // list their cases in the same order.
    switch (kind()) {
    case Kind::hud: return QStringLiteral("hud");
    case Kind::compact: {
        const Activity& a = std::get<Compact>(m_value).activity;
        return QStringLiteral("compact-") + a.id + (isSettled(a) ? QStringLiteral("-settled") : QStringLiteral("-entrance"));
    }
    case Kind::wings: {
        const WingsContent& content = std::get<Wings>(m_value).content;
        QStringList ids;
        // Left comes before right with no mark between the sides: a settled "a" on the left and an
        // entering "b" on the right give "wings-a,~b".
        for (const auto* side : {&content.left, &content.right})
            for (const Activity& a : *side)
                ids.append(isSettled(a) ? a.id : QStringLiteral("~") + a.id);
        return QStringLiteral("wings-") + ids.join(QLatin1Char(','));
    }
    case Kind::detail: return QStringLiteral("detail-") + std::get<Detail>(m_value).activity.id;
    case Kind::home: return QStringLiteral("home");
    case Kind::resting: return QStringLiteral("resting");
    case Kind::dropApproach: return QStringLiteral("drop-approach");
    case Kind::dropZones: return QStringLiteral("drop-zones");
    }
    return {};
}

QString toString(IslandSurface::Kind kind)
{
    using K = IslandSurface::Kind;
    switch (kind) {
    case K::hud: return QStringLiteral("hud");
    case K::compact: return QStringLiteral("compact");
    case K::wings: return QStringLiteral("wings");
    case K::detail: return QStringLiteral("detail");
    case K::home: return QStringLiteral("home");
    case K::resting: return QStringLiteral("resting");
    case K::dropApproach: return QStringLiteral("dropApproach");
    case K::dropZones: return QStringLiteral("dropZones");
    }
    return {};
}

} // namespace vesk
