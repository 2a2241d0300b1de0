#pragma once

#include "vesk/core/Activity.h"

#include <QList>

namespace vesk {

// What the notification archive gives back at launch: the activities that were live (notifications
// and missed calls, state missed) and the earlier ones (state dismissed), rebuilt from the archived
// records of the current day. ActivityManager::restoreArchive takes them in.
struct ArchivedActivities {
    QList<Activity> current;
    QList<Activity> earlier;

    bool operator==(const ArchivedActivities&) const = default;
};

} // namespace vesk
