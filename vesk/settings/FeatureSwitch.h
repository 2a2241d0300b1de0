#pragma once

#include "vesk/core/Published.h"

#include <QString>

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
    // Asks for the trust, or tries again what the switch turns on.
    virtual void askTrust() = 0;
    // Why the switch, though on, does nothing here just now (someone else holds what it takes);
    // none where that cannot happen.
    virtual const Published<QString>* refusal() const { return nullptr; }
};

} // namespace vesk
