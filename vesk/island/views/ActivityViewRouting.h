#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Pill.h"
#include "vesk/core/WingsLayout.h"
#include "vesk/island/drawing/PillContent.h"
#include "vesk/island/model/VeskSurfaceMetrics.h"
#include "vesk/island/views/ActivityView.h"

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

// The one switch between an activity and the views and sizes the island uses for it. Each activity
// kind brings its own views by merging them into the island's views (the subsystem that owns the
// kind does so at launch); nothing else in the island looks at the kind to choose among them. A kind that has not
// registered a view yet is shown by a plain placeholder, so the island stays usable while the
// kind's own views do not exist.
namespace vesk {

class IslandViews;

// What one activity kind brings. Unset members keep the island's default for the kind.
struct ActivityKindViews {
    ActivityViewFactory compactWings;
    ActivityViewFactory wingGlyph;
    ActivityDetailFactory detailView;
    std::function<PillContent(const Activity&)> pillContent;
    // Sizes that depend on the kind's own state (the music player, the download list, the call
    // card, the notification card).
    std::function<SurfaceBase(const Activity&, int level)> detailSurface;
    // Missed activities of the kind: the compact view beside the notch and the shared-wings glyph
    // (the notification kind brings its waiting view and its badge).
    ActivityViewFactory missedCompact;
    ActivityViewFactory missedGlyph;
};

namespace ActivityUI {

// The activity's compact view beside the notch; null where the kind draws nothing.
std::unique_ptr<ActivityView> compactView(const IslandViews& views, const ActivityViewInput& input);
// The per-kind compact wings (used by the compact view); null where the kind has none.
std::unique_ptr<ActivityView> compactWings(const IslandViews& views, const ActivityViewInput& input);
// The activity's glyph in shared wings; null where the kind has none.
std::unique_ptr<ActivityView> wingGlyph(const IslandViews& views, const ActivityViewInput& input);
// Width of that glyph.
double glyphWidth(const Activity& activity);
// Width of one wing side: 0 for none, else 22 + the glyph widths + 8 between them.
double wingSideWidth(const QList<Activity>& activities);
// The activity's detail view; null where the kind has none.
std::unique_ptr<ActivityView> detailView(const IslandViews& views, const ActivityViewInput& input,
                                         const ActivityViewActions& actions);

PillContent pillContent(const IslandViews& views, const Activity& activity);
// An engine pill as pill content.
PillContent pillContent(const PillPresentation& pill);

SurfaceBase compactSurface(const Activity& activity, const QSizeF& notch);
SurfaceBase detailSurface(const IslandViews& views, const Activity& activity, int level);
bool opensOnPillClick(const Activity& activity);

// The expanded music player's outline (368 × 198, radius 32, ears 10 × 24); the home panel takes
// its height as minimum and its radius as radius.
SurfaceBase musicDetailSurface();

// The detail surface defaults of kinds that size themselves (used where the kind registers none).
SurfaceBase downloadDetailSurface(int listedDownloads);
SurfaceBase callDetailSurface(const Activity& activity, int level);
SurfaceBase notificationDetailSurface(const Activity& activity, int level, bool canReplyInline, bool hasActions);
// The record has application actions, or its body holds an http, https or mailto link.
bool notificationHasActions(const NotificationInfo& info);

// The missed marker's colour (sRGB 143/180/255).
QColor missedTint();

} // namespace ActivityUI

} // namespace vesk
