#pragma once

#include "vesk/platform/DistributedNotifications.h"

namespace vesk {

// Notifications posted by tests.
class SimDistributedNotifications final : public DistributedNotifications {
public:
    void post(const QString& name, const QVariantMap& userInfo = {}) { emit posted(name, userInfo); }
};

} // namespace vesk
