#pragma once

#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/platform/DisplayOptions.h"

namespace vesk {

// The display options tests switch: the two test keys of the standard store, read at every call.
// A test that writes one and needs followers to hear of it calls `announce`.
class SimDisplayOptions final : public DisplayOptions {
public:
    using DisplayOptions::DisplayOptions;
    bool reduceMotion() const override { return Defaults::standard().read(Pref::displayReduceMotion); }
    bool reduceTransparency() const override { return Defaults::standard().read(Pref::displayReduceTransparency); }
    void announce() { emit changed(); }
};

} // namespace vesk
