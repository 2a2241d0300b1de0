#pragma once

#include "vesk/core/ActivityManager.h"

#include <memory>
#include <string>

namespace vesk::test {

// Noon, so a day of scheduler time never crosses midnight by accident.
inline const QDateTime kActivityEpoch(QDate(2024, 5, 14), QTime(12, 0));

// An activity manager on a virtual clock whose dates move with scheduler time.
struct ActivityRig {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<ActivityManager> owned =
        std::make_unique<ActivityManager>(scheduler, scheduler->clockFrom(kActivityEpoch));
    ActivityManager& manager = *owned;

    void at(double t) { scheduler->advance(t - scheduler->now()); }
    QDateTime date(double t) const { return kActivityEpoch.addMSecs(qint64(t * 1000)); }

    // The live state, "ended <state>" once in history, "-" when neither.
    std::string stateOf(const QString& id) const
    {
        if (const auto a = manager.activity(id))
            return toString(a->state).toStdString();
        for (const Activity& h : manager.history().value())
            if (h.id == id)
                return "ended " + toString(h.state).toStdString();
        return "-";
    }
};

} // namespace vesk::test
