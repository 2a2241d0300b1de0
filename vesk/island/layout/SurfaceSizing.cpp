/*
 * Turns one snapshot of the presenter's state into the outline the island is drawn from.
 * islandBase() is the outermost step: it takes the alert pill's shape when alertPill() yields one
 * and otherwise falls back to surfaceBase(), which branches on the surface kind and hands compact
 * activities to compactBase() and the home panel to homeHeight(). isFloating() steers much of
 * this, since long pills, splits, alert pills and the quiet circle exist only on the floating
 * island. The methods leave the stored input unchanged, so they can be called in any order.
 */
#include "vesk/island/layout/SurfaceSizing.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/ActivityViewRouting.h"
#include "vesk/island/views/IslandViews.h"

#include <algorithm>

namespace vesk {

namespace {

using Case = ActivityState::Case;

// Negative lengths become 0, so no outline gets a negative width or height from the input.
double len(double v) { return std::max(0.0, finiteOrZero(v)); }

SurfaceBase compactOf(double width, double height)
{
    return SurfaceBase{width, height, 10, 8, 20, SurfaceBase::Style::compact};
}

// These three kinds keep their own large outline, so alertPill() yields nothing while one of them
// is showing.
bool isExpandedSurface(const IslandSurface& s)
{
    return s.is(IslandSurface::Kind::detail) || s.is(IslandSurface::Kind::home) || s.is(IslandSurface::Kind::dropZones);
}

const IslandViews& sizingViews(const SurfaceSizingInput& in)
{
    return in.views ? *in.views : IslandViews::defaults();
}

} // namespace

// The views pointer inside the input is only borrowed, so a non-null one must stay valid as long
// as this object is used.
SurfaceSizing::SurfaceSizing(SurfaceSizingInput input, IslandActions actions)
    : m_in(std::move(input)), m_actions(std::move(actions))
{
}

bool SurfaceSizing::isFloating() const
{
    return m_in.floatingIslandEnabled && m_in.source == NotchGeometry::Source::simulated;
}

QSizeF SurfaceSizing::notchSize() const
{
    return QSizeF(isFloating() ? 64 : len(m_in.notch.width()), len(m_in.notch.height()));
}

bool SurfaceSizing::takesLongPill(const Activity& a)
{
    const Case s = a.state.kind();
    // Tested before the kind, so even a missed download or a reannouncing music activity gets no
    // long pill.
    if (s == Case::missed)
        return false;
    switch (a.kind) {
    case ActivityKind::music:
        if (a.reannouncing)
            return true;
        // Music takes the long pill only outside these three states, unless it is being
        // reannounced.
        return !(s == Case::emerging || s == Case::visible || s == Case::returning);
    case ActivityKind::download:
    case ActivityKind::recording:
        return true;
    case ActivityKind::timer:
        return !(s == Case::emerging || s == Case::visible);
    default:
        return false;
    }
}

SurfaceBase SurfaceSizing::restingBase() const
{
    return SurfaceBase{len(m_in.notch.width()), len(m_in.notch.height()), 10, 8, 20, SurfaceBase::Style::resting};
}

SurfaceBase SurfaceSizing::compactBase(const Activity& a) const
{
    const double h = len(m_in.notch.height());
    // A radius of half the height gives a capsule: a notch 32 high makes a 164 by 32 pill with
    // radius 16.
    if (isFloating() && takesLongPill(a))
        return SurfaceBase{164, h, h / 2, 8, 20, SurfaceBase::Style::compact};
    const SurfaceBase base = ActivityUI::compactSurface(a, notchSize());
    if (base.style == SurfaceBase::Style::compact)
        return base;
    // No compact presentation in this state: the notch's own resting outline (its real width,
    // not the floating island's 64).
    return restingBase();
}

SurfaceSizing::CompactPresentation SurfaceSizing::compactPresentation(const Activity& a) const
{
    // The same test as in compactBase(); if the two drift apart, the content no longer fits the
    // outline drawn around it.
    if (isFloating() && takesLongPill(a))
        return CompactPresentation::longPill;
    return isFloating() ? CompactPresentation::scaledView : CompactPresentation::view;
}

QList<Activity> SurfaceSizing::splitOrder(const QList<Activity>& activities)
{
    // Category ranks alone are a total preorder, so a stable sort by rank is well defined. Dates
    // are then ordered within each category only, in the places that category already holds:
    // comparing dates across two categories of the same rank would not be a strict weak ordering
    // (transient and notification share rank 3), and a sort with such a comparator has no
    // deterministic result.
    QList<Activity> sorted = activities;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Activity& a, const Activity& b) { return rank(a.category) < rank(b.category); });
    // Example with one shared rank: transient A (created 5), notification B (created 3), transient
    // C (created 1). The transient places are 0 and 2, so the result is C, B, A, and B does not
    // move.
    for (const ActivityCategory category : allActivityCategories) {
        std::vector<qsizetype> places;
        QList<Activity> members;
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            if (sorted[i].category == category) {
                places.push_back(i);
                members.push_back(sorted[i]);
            }
        }
        // Stable, so members created at the same moment keep their given order.
        std::stable_sort(members.begin(), members.end(),
                         [](const Activity& a, const Activity& b) { return a.createdAt < b.createdAt; });
        // places and members were filled in step and places ascends, so the k-th oldest member
        // lands in the category's k-th place.
        for (std::size_t k = 0; k < places.size(); ++k)
            sorted[places[k]] = members[qsizetype(k)];
    }
    return sorted;
}

std::optional<SplitPair> SurfaceSizing::splitActivity(const IslandSurface& surface,
                                                      const std::optional<Activity>& primary,
                                                      const std::optional<QString>& mainID)
{
    const WingsContent* wings = surface.wingsContent();
    // Fewer than two activities cannot split. This check also guarantees that sorted.front() below
    // has an element to return.
    if (!wings || wings->left.size() + wings->right.size() < 2)
        return std::nullopt;
    const QList<Activity> sorted = splitOrder(wings->left + wings->right);
    // Returns a pointer into sorted, valid only within this call; the resulting SplitPair holds
    // copies.
    auto find = [&](const QString& id) -> const Activity* {
        for (const auto& a : sorted)
            if (a.id == id)
                return &a;
        return nullptr;
    };
    const Activity* main = mainID ? find(*mainID) : nullptr;
    // An ID that matches nothing in the wings falls through to the primary activity, and then to
    // the first in split order.
    if (!main && primary)
        main = find(primary->id);
    if (!main)
        main = &sorted.front();
    // The bubble gets the first activity in split order whose ID differs from the main one's. If
    // all of them share one ID, there is no split.
    for (const auto& a : sorted)
        if (a.id != main->id)
            return SplitPair{*main, a};
    return std::nullopt;
}

std::optional<SplitPair> SurfaceSizing::splitBubble() const
{
    if (!isFloating())
        return std::nullopt;
    return splitActivity(m_in.surface, m_in.primary, m_in.islandMainID);
}

std::optional<AlertPill> SurfaceSizing::alertPill() const
{
    if (!isFloating() || isExpandedSurface(m_in.surface) || !m_in.pill)
        return std::nullopt;
    const IslandActions actions = m_actions;
    if (const Activity* a = m_in.pill->activity()) {
        const ActivityState& s = a->state;
        // While emerging, the pill shows only at the neck beat; other emerging beats leave the
        // island on its ordinary surface.
        const bool shows = s == ActivityState::emerging(EmergeBeat::neck) || s.is(Case::visible) || s.is(Case::completed);
        if (!shows)
            return std::nullopt;
        AlertPill pill;
        pill.content = ActivityUI::pillContent(sizingViews(m_in), *a);
        pill.activity = *a;
        const QString id = a->id;
        const bool draggable = pill.content.dragURL.has_value();
        // The handlers capture copies of the actions and the ID, not this object, so they keep
        // working after the sizing is gone.
        pill.onTap = [actions, id, draggable] {
            // A pill without a file leaves its clicks to the window controller's pill click.
            if (draggable && actions.openActivity)
                actions.openActivity(id);
        };
        pill.onHover = [actions, id](bool h) {
            if (actions.hoverActivity)
                actions.hoverActivity(id, h);
        };
        return pill;
    }
    const PillPresentation* engine = m_in.pill->legacyPill();
    // An engine pill on its way back no longer shapes the island, so the outline returns to
    // surfaceBase().
    if (!engine || m_in.pill->returning())
        return std::nullopt;
    AlertPill pill;
    pill.content = ActivityUI::pillContent(*engine);
    pill.enginePill = *engine;
    const PillPresentation copy = *engine;
    pill.onTap = [actions, copy] {
        if (actions.openLegacyPill)
            actions.openLegacyPill(copy);
    };
    pill.onHover = [actions](bool h) {
        if (actions.hoverLegacyPill)
            actions.hoverLegacyPill(h);
    };
    return pill;
}

double SurfaceSizing::homeHeight(HomeTab tab) const
{
    const double M = ActivityUI::musicDetailSurface().height;
    switch (tab) {
    case HomeTab::music:
        return (m_in.hasMusic || m_in.hasLastPlayedTrack) ? M : 181;
    case HomeTab::timer:
        return m_in.hasTimer ? 194 : 207;
    case HomeTab::activity: {
        // The earlier count applies only when that section is open and not empty; otherwise the
        // current notifications set the height.
        const bool earlier = m_in.showingEarlier.contains(HomeTab::activity) && m_in.earlierCount > 0;
        const int n = std::max(0, earlier ? m_in.earlierCount : m_in.notificationCount);
        double h = 156;
        if (n >= 1) {
            // Growth stops at four entries: three give 58 * 3 + 8 * 2 + 98 = 288, while four or
            // more give 354. The music detail height is still the minimum.
            const int m = std::min(n, 4);
            h = 58.0 * m + 8.0 * (m - 1) + 98;
        }
        return std::max(h, M);
    }
    case HomeTab::clipboard: {
        const bool earlier = m_in.showingEarlier.contains(HomeTab::clipboard);
        // Without the clipboard's own measure, the tab's empty-list height.
        const double content = m_in.clipboardTabHeight ? len(m_in.clipboardTabHeight(earlier)) : 96;
        return std::max(content + 60, M);
    }
    }
    return M;
}

SurfaceBase SurfaceSizing::surfaceBase() const
{
    const double nw = len(m_in.notch.width());
    const double nh = len(m_in.notch.height());
    const IslandSurface& s = m_in.surface;
    switch (s.kind()) {
    case IslandSurface::Kind::hud: {
        const bool copied = s.hudPresentation()->kind == HUDPresentation::Kind::copied;
        return compactOf(nw + (copied ? 156 : 268), nh);
    }
    case IslandSurface::Kind::compact:
        return compactBase(*s.activity());
    case IslandSurface::Kind::wings: {
        // When split, the outline covers the main activity alone; the bubble adds nothing to this
        // width.
        if (const auto split = splitBubble())
            return compactBase(split->main);
        const WingsContent* w = s.wingsContent();
        // Both sides take the wider side's width, so the notch stays in the middle: sides of 50
        // and 70 around a 200 wide notch give 200 + 2 * 70 = 340.
        const double side = std::max({44.0, ActivityUI::wingSideWidth(w->left), ActivityUI::wingSideWidth(w->right)});
        return compactOf(nw + 2 * side, nh);
    }
    case IslandSurface::Kind::detail:
        return ActivityUI::detailSurface(sizingViews(m_in), *s.activity(), s.detailLevel().value_or(0));
    case IslandSurface::Kind::home: {
        const SurfaceBase music = ActivityUI::musicDetailSurface();
        return SurfaceBase{428, homeHeight(*s.homeTab()), music.bottomRadius, 10, 24, SurfaceBase::Style::expanded};
    }
    case IslandSurface::Kind::resting:
        // In a quiet phase the floating island shrinks to a circle as wide as the notch is high.
        if (isFloating() && m_in.quietPhase > 0)
            return SurfaceBase{nh, nh, nh / 2, 8, 20, SurfaceBase::Style::resting};
        return restingBase();
    case IslandSurface::Kind::dropApproach:
        return compactOf(nw + 88, nh);
    case IslandSurface::Kind::dropZones:
        return SurfaceBase{470, 178, 36, 10, 24, SurfaceBase::Style::expanded};
    }
    return restingBase();
}

SurfaceBase SurfaceSizing::islandBase() const
{
    if (const auto pill = alertPill()) {
        // Without a width measure the estimate is 0 and the notch's real width wins, so the pill
        // is never narrower than the notch.
        const double estimated = m_in.pillWidth ? len(m_in.pillWidth(pill->content)) : 0;
        return SurfaceBase{std::max(len(m_in.notch.width()), estimated), 44, 22, 8, 20, SurfaceBase::Style::compact};
    }
    return surfaceBase();
}

} // namespace vesk
