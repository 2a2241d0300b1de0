#pragma once

#include "vesk/core/Activity.h"
#include "vesk/core/Pill.h"
#include "vesk/core/WingsLayout.h"
#include "vesk/island/PillContent.h"
#include "vesk/island/SurfaceMetrics.h"

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

// The one switch between an activity and the views and sizes the island uses for it. Each activity
// kind brings its own views by registering them here (the subsystem that owns the kind does so at
// launch); nothing else in the island looks at the kind to choose among them. A kind that has not
// registered a view yet is shown by a plain placeholder, so the island stays usable while the
// kind's own views do not exist.
namespace vesk {

// The callbacks every detail view receives.
struct ActivityViewActions {
    std::function<void(const QString& id)> close;
    std::function<void(const QString& id, int level)> setDetailLevel; // 0 = the normal detail
    std::function<void(const QString& action, const QString& id)> perform; // action text first
    std::function<void(const QString& id)> back; // back to the list it was opened from
    // Loads the player's Up Next queue and hands the result (the music subsystem's own queue
    // value) to the callback. The island passes it through without looking at it.
    std::function<void(std::function<void(std::any queue)>)> queue;
};

// What a view of one activity is given; the island hands a view each new value while the view's
// content identity stays, so the view updates in place.
struct ActivityViewInput {
    Activity activity;
    QSizeF notch;              // the notch's size
    int level = 0;             // detail level (detail views)
    int unread = 0;            // the wings' unread count (wing glyphs)
    bool notchHovering = false; // the pointer is over the notch (the call wings read it)
};

// A view of one activity: its compact wings beside the notch, its glyph in shared wings, or its
// detail card. Views draw on a transparent background inside the island.
class ActivityView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void update(const ActivityViewInput& input) = 0;
    using QWidget::update;
};

using ActivityViewFactory = std::function<std::unique_ptr<ActivityView>(const ActivityViewInput&)>;
using ActivityDetailFactory =
    std::function<std::unique_ptr<ActivityView>(const ActivityViewInput&, const ActivityViewActions&)>;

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

// Registers (or replaces) the views of one kind; unset members leave the current ones in place.
void registerKind(ActivityKind kind, ActivityKindViews views);
// Forgets every registration (tests).
void resetRegistrations();

// The activity's compact view beside the notch; null where the kind draws nothing.
std::unique_ptr<ActivityView> compactView(const ActivityViewInput& input);
// The per-kind compact wings (used by the compact view); null where the kind has none.
std::unique_ptr<ActivityView> compactWings(const ActivityViewInput& input);
// The activity's glyph in shared wings; null where the kind has none.
std::unique_ptr<ActivityView> wingGlyph(const ActivityViewInput& input);
// Width of that glyph.
double glyphWidth(const Activity& activity);
// Width of one wing side: 0 for none, else 22 + the glyph widths + 8 between them.
double wingSideWidth(const QList<Activity>& activities);
// The activity's detail view; null where the kind has none.
std::unique_ptr<ActivityView> detailView(const ActivityViewInput& input, const ActivityViewActions& actions);

PillContent pillContent(const Activity& activity);
// An engine pill as pill content.
PillContent pillContent(const PillPresentation& pill);

SurfaceBase compactSurface(const Activity& activity, const QSizeF& notch);
SurfaceBase detailSurface(const Activity& activity, int level);
bool opensOnPillClick(const Activity& activity);

// The expanded music player's outline (368 × 198, radius 32, ears 10 × 24); the home panel takes
// its height as minimum and its radius as radius.
SurfaceBase musicDetailSurface();

// The detail surface defaults of kinds that size themselves (used until the kind registers its own).
SurfaceBase downloadDetailSurface(int listedDownloads);
SurfaceBase callDetailSurface(const Activity& activity, int level);
SurfaceBase notificationDetailSurface(const Activity& activity, int level, bool canReplyInline, bool hasActions);
// The record has application actions, or its body holds an http, https or mailto link.
bool notificationHasActions(const NotificationInfo& info);

// The missed marker's colour (sRGB 143/180/255).
QColor missedTint();

// The shared wings of several activities: one glyph per activity on each side of the notch, both
// sides as wide as the wider one (at least 44), so the island stays symmetric.
class SharedWings final : public QWidget {
    Q_OBJECT
public:
    explicit SharedWings(QWidget* parent = nullptr);
    ~SharedWings() override;

    void update(const WingsContent& wings, const QSizeF& notch, bool notchHovering);
    using QWidget::update;

    // The common side width of `wings`.
    static double sideWidth(const WingsContent& wings);
    // Where each glyph goes inside a SharedWings of `size`, by activity identifier.
    static QHash<QString, QRectF> glyphFrames(const WingsContent& wings, const QSizeF& notch, const QSizeF& size);

    // The glyph view of an activity (tests).
    ActivityView* glyph(const QString& id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    WingsContent m_wings;
    QSizeF m_notch;
    QHash<QString, ActivityView*> m_glyphs;
};

} // namespace ActivityUI

} // namespace vesk
