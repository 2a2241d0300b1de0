#pragma once

#include "vesk/core/Activity.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>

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

} // namespace vesk
