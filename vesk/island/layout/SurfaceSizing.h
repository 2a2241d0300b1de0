#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/HomeTab.h"
#include "vesk/core/IslandPill.h"
#include "vesk/core/IslandSurface.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/model/IslandActions.h"
#include "vesk/island/model/NotchGeometry.h"
#include "vesk/island/model/VeskSurfaceMetrics.h"

#include <QList>
#include <QSizeF>

#include <functional>
#include <optional>
#include <set>
#include <vector>

// How the island turns what the presenter shows into one outline. Everything here is a pure
// function of its input, which the root view fills from its models at each evaluation; nothing is
// stored between evaluations.
namespace vesk {

class IslandViews;

// What the sizing reads.
struct SurfaceSizingInput {
    QSizeF notch;                                   // the geometry's notch rectangle
    NotchGeometry::Source source = NotchGeometry::Source::simulated;
    bool floatingIslandEnabled = true;              // "trial.dynamicIsland", read at each use
    IslandSurface surface;
    std::optional<IslandPill> pill;
    std::optional<Activity> primary;
    bool hasMusic = false;                          // the presenter's now-playing information
    bool hasTimer = false;                          // the presenter's running timer
    int notificationCount = 0;
    int earlierCount = 0;
    std::set<HomeTab> showingEarlier;               // home tabs whose earlier section is open
    bool hasLastPlayedTrack = false;
    // The clipboard tab's content height (its list, or the earlier list when asked for).
    std::function<double(bool showingEarlier)> clipboardTabHeight;
    std::optional<QString> islandMainID;
    int quietPhase = 0;
    // The alert pill's full width for a content, its attached picture included when there is one.
    std::function<double(const PillContent&)> pillWidth;
    const IslandViews* views = nullptr; // the registered views; none: the island's defaults
};

// A split wings surface: the activity the island shows and the one in the bubble beside it.
struct SplitPair {
    Activity main;
    Activity bubble;
    bool operator==(const SplitPair&) const = default;
};

// What the floating island shows in place of a detached pill.
struct AlertPill {
    PillContent content;
    std::function<void()> onTap;
    std::function<void(bool hovering)> onHover;
    // The pill it stands for: an activity's, or an engine pill.
    std::optional<Activity> activity;
    std::optional<PillPresentation> enginePill;
};

class SurfaceSizing {
public:
    // `actions` (may be null) give the alert pill its tap and hover handlers.
    explicit SurfaceSizing(SurfaceSizingInput input, IslandActions actions = {});

    const SurfaceSizingInput& input() const { return m_in; }

    // The floating island: the setting is on and the screen's notch is simulated.
    bool isFloating() const;
    // 64 wide on the floating island, else the notch's width; always the notch's height.
    QSizeF notchSize() const;

    // Whether an activity takes the floating island's long compact pill (not for a missed one).
    static bool takesLongPill(const Activity& activity);
    SurfaceBase compactBase(const Activity& activity) const;

    // How one activity's compact content is presented; it always matches compactBase().
    enum class CompactPresentation {
        longPill,   // the long compact strip, notch height high
        scaledView, // the kind's compact view for a 64-wide notch, at 86 %
        view,       // the kind's compact view for the notch's own size
    };
    CompactPresentation compactPresentation(const Activity& activity) const;

    // The island order for a split: by category rank, within the same category earlier created
    // first; activities of different categories that share a rank keep their given order.
    static QList<Activity> splitOrder(const QList<Activity>& activities);
    static std::optional<SplitPair> splitActivity(const IslandSurface& surface, const std::optional<Activity>& primary,
                                                  const std::optional<QString>& mainID);
    // Only the floating island splits.
    std::optional<SplitPair> splitBubble() const;

    std::optional<AlertPill> alertPill() const;

    double homeHeight(HomeTab tab) const;
    // The outline of the presenter's surface.
    SurfaceBase surfaceBase() const;
    // What the island is drawn from: the alert pill's shape while there is one, else surfaceBase.
    SurfaceBase islandBase() const;

    // The resting outline of the notch itself.
    SurfaceBase restingBase() const;

private:
    SurfaceSizingInput m_in;
    IslandActions m_actions;
};

} // namespace vesk
