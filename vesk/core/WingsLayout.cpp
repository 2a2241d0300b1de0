#include "vesk/core/WingsLayout.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace vesk {

namespace {

constexpr WingSlot::Side otherSide(WingSlot::Side side)
{
    return side == WingSlot::Side::left ? WingSlot::Side::right : WingSlot::Side::left;
}

// The preferred side and units of an activity that is not missed; none when it stays out of the
// wings.
std::optional<WingSlot> placementByKind(const Activity& a)
{
    using Side = WingSlot::Side;
    switch (a.kind) {
    case ActivityKind::screenshot:
    case ActivityKind::recording:
    case ActivityKind::call:
        return WingSlot{Side::left, 1};
    case ActivityKind::music:
        if (isInEntrance(a))
            return std::nullopt;
        return WingSlot{Side::left, 2};
    case ActivityKind::timer:
        if (isInEntrance(a))
            return std::nullopt;
        return WingSlot{Side::right, 1};
    case ActivityKind::download:
    case ActivityKind::fileTray:
        return WingSlot{Side::right, 1};
    case ActivityKind::battery:
    case ActivityKind::notification:
    case ActivityKind::ai:
    case ActivityKind::welcome:
        return std::nullopt;
    }
    return std::nullopt;
}

// Orders by category rank, then reorders the members of each category among the positions they
// hold by `before`. Transient and notification share a rank without being equal, so a single
// comparator "rank, then date within the same category" would not be a strict weak ordering
// (incomparability would not be transitive across the two). Two stable sorts, each with a proper
// ordering, give the same intent deterministically: categories of equal rank keep their
// interleaving from the input, and each category is in date order.
// The positions of `count` activities (the i-th read through `at`) in that order.
template <class At, class Before>
std::vector<qsizetype> orderByRankThen(qsizetype count, At at, Before before)
{
    // Positions are sorted, not activities: with thousands live (a flood of notifications) each
    // activity is moved once, into its place.
    std::vector<qsizetype> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return rank(at(a).category) < rank(at(b).category); });
    for (ActivityCategory category : allActivityCategories) {
        std::vector<std::size_t> places;
        std::vector<qsizetype> members;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (at(order[i]).category == category) {
                places.push_back(i);
                members.push_back(order[i]);
            }
        }
        if (members.size() < 2)
            continue;
        std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) { return before(at(a), at(b)); });
        for (std::size_t k = 0; k < places.size(); ++k)
            order[places[k]] = members[k];
    }
    return order;
}

template <class Before>
QList<Activity> orderByRankThen(QList<Activity> list, Before before)
{
    const std::vector<qsizetype> order = orderByRankThen(list.size(), [&](qsizetype i) -> const Activity& { return list[i]; }, before);
    QList<Activity> ordered;
    ordered.reserve(list.size());
    for (const qsizetype i : order)
        ordered.append(std::move(list[i]));
    return ordered;
}

template <class Before>
std::vector<const Activity*> orderByRankThen(const std::vector<const Activity*>& list, Before before)
{
    const std::vector<qsizetype> order = orderByRankThen(qsizetype(list.size()),
                                                         [&](qsizetype i) -> const Activity& { return *list[std::size_t(i)]; }, before);
    std::vector<const Activity*> ordered;
    ordered.reserve(list.size());
    for (const qsizetype i : order)
        ordered.push_back(list[std::size_t(i)]);
    return ordered;
}

bool createdEarlier(const Activity& a, const Activity& b) { return a.createdAt < b.createdAt; }
bool updatedLater(const Activity& a, const Activity& b) { return a.updatedAt > b.updatedAt; }

} // namespace

QString toString(WingSlot::Side side)
{
    switch (side) {
    case WingSlot::Side::left: return QStringLiteral("left");
    case WingSlot::Side::right: return QStringLiteral("right");
    }
    return {};
}

bool isInEntrance(const Activity& a)
{
    if (a.reannouncing)
        return false;
    using C = ActivityState::Case;
    switch (a.kind) {
    case ActivityKind::music:
        return a.state.is(C::emerging) || a.state.is(C::visible) || a.state.is(C::returning);
    case ActivityKind::timer:
        return a.state.is(C::emerging) || a.state.is(C::visible);
    default:
        return false;
    }
}

WingsContent WingsContent::build(const QList<Activity>& activities)
{
    std::vector<const Activity*> held;
    held.reserve(std::size_t(activities.size()));
    for (const Activity& a : activities)
        held.push_back(&a);
    return build(held);
}

WingsContent WingsContent::build(const std::vector<const Activity*>& activities)
{
    WingsContent content;
    for (const Activity* a : activities)
        if (a->kind == ActivityKind::notification && a->state.is(ActivityState::Case::missed))
            ++content.unread;

    int used[2] = {0, 0}; // slot units in use, indexed by side
    bool missedNotificationSeen = false;
    for (const Activity* held : activities) {
        const Activity& a = *held;
        std::optional<WingSlot> placement;
        if (a.state.is(ActivityState::Case::missed)) {
            if (a.kind == ActivityKind::notification) {
                if (missedNotificationSeen)
                    continue;
                missedNotificationSeen = true;
            }
            placement = WingSlot{WingSlot::Side::right, 1};
        } else {
            placement = placementByKind(a);
        }
        if (!placement)
            continue;

        std::optional<WingSlot::Side> side;
        if (used[int(placement->side)] + placement->slotCount <= capacity)
            side = placement->side;
        else if (used[int(otherSide(placement->side))] + placement->slotCount <= capacity)
            side = otherSide(placement->side);
        if (!side)
            continue;

        used[int(*side)] += placement->slotCount;
        (*side == WingSlot::Side::left ? content.left : content.right).append(a);
    }
    return content;
}

QList<Activity> inWingsOrder(QList<Activity> activities)
{
    return orderByRankThen(std::move(activities), createdEarlier);
}

QList<Activity> inIslandOrder(QList<Activity> activities)
{
    return orderByRankThen(std::move(activities), updatedLater);
}

std::vector<const Activity*> inWingsOrder(std::vector<const Activity*> activities)
{
    return orderByRankThen(activities, createdEarlier);
}

std::vector<const Activity*> inIslandOrder(std::vector<const Activity*> activities)
{
    return orderByRankThen(activities, updatedLater);
}

} // namespace vesk
