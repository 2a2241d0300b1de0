#pragma once

#include "vesk/core/Published.h"

#include <functional>

namespace vesk {

// A switch another subsystem owns (the notification reader, the volume keys): its state, whether
// it has the trust it needs, and the way to ask for that trust. The settings drive it through this.
class FeatureSwitch {
public:
    virtual ~FeatureSwitch() = default;
    virtual const Published<bool>& enabled() const = 0;
    virtual const Published<bool>& trusted() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual void askTrust() = 0;
};

} // namespace vesk
