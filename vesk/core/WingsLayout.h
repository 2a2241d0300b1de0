#pragma once

#include "vesk/core/Activity.h"

#include <QList>
#include <QString>

#include <vector>

namespace vesk {

// Where one activity goes in the wings and how many slot units it takes there.
struct WingSlot {
    enum class Side { left, right };

    Side side = Side::left;
    int slotCount = 1; // slot units it takes ("slots" is a Qt keyword)

    bool operator==(const WingSlot&) const = default;
};

QString toString(WingSlot::Side side);

// The wings: small views on both sides of the notch. Each side has room for two slot units; most
// activities take one, music takes two.
struct WingsContent {
    // The most slot units one side holds.
    static constexpr int capacity = 2;

    QList<Activity> left;  // in placement order
    QList<Activity> right; // in placement order
    int unread = 0;        // missed notifications among the activities given

    // Places the activities in list order (the presenter passes them in wings order): each goes to
    // its kind's preferred side while it fits, else to the other side, else it is left out. Only the
    // first missed notification is placed; every one counts as unread.
    static WingsContent build(const QList<Activity>& activities);
    // The same over activities held elsewhere (only those placed are copied).
    static WingsContent build(const std::vector<const Activity*>& activities);

    bool operator==(const WingsContent&) const = default;
};

// A music activity that is emerging, visible or returning, or a timer that is emerging or visible,
// still makes its entrance in its own pill (unless it is re-announcing); it stays out of the wings
// and is passed over for the compact island while something else can be shown.
bool isInEntrance(const Activity& activity);

// Wings order: category rank ascending; within one category the earliest created first.
QList<Activity> inWingsOrder(QList<Activity> activities);
// Island order: category rank ascending; within one category the most recently updated first.
QList<Activity> inIslandOrder(QList<Activity> activities);
// The same orders of activities held elsewhere: with thousands live, sorting them costs no copies.
std::vector<const Activity*> inWingsOrder(std::vector<const Activity*> activities);
std::vector<const Activity*> inIslandOrder(std::vector<const Activity*> activities);

} // namespace vesk
