#pragma once

#include "vesk/core/Activity.h"

#include <QString>

#include <memory>

namespace vesk {

// The controller of one activity kind. The ActivityManager keeps at most one per kind and hands it
// every action chosen on an activity of that kind, except actions whose item has the `dismiss`
// role. `perform` starts the action on the main thread; a controller whose work takes time goes on
// after returning and works with the copy of the activity it was given (the live one may change or
// end meanwhile).
//
// Controllers are reference objects, never copied. The manager notices one that was destroyed while
// still registered and drops its actions instead of calling into freed memory.
class ActivityController {
public:
    ActivityController() = default;
    ActivityController(const ActivityController&) = delete;
    ActivityController& operator=(const ActivityController&) = delete;
    virtual ~ActivityController() = default;

    virtual void perform(const QString& actionID, const Activity& activity) = 0;

    // Expires when this controller is destroyed.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

} // namespace vesk
