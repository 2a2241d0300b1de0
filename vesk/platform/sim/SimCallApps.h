#pragma once

#include "vesk/platform/CallApps.h"

namespace vesk {

// The known call applications and nothing else.
class SimCallApps final : public CallApps {
public:
    bool isCallAppName(const QString& name) const override { return isKnownCallAppName(name); }
    bool isCallApp(const QString& bundleID) const override { return isKnownCallApp(bundleID); }
    bool isRingtoneApp(const QString& bundleID) const override { return isKnownRingtoneApp(bundleID); }
};

} // namespace vesk
